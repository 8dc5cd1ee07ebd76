// The commands over the selected images, from the main window: the mask
// filter with its dialog, the histogram calibration with its prompt, and the
// histogram dialog; each checked on the pixels, Ctrl+Z, and a saved file.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QtTest/QTest>

#include "app/shell/command_router.h"
#include "app/shell/dialogs_kit_qt.h"
#include "app/bitmap/histogram_commands.h"
#include "app/bitmap/histogram_dialogs.h"
#include "app/bitmap/raster_effect_dialogs.h"
#include "app/testing/editing_window.h"
#include "app/testing/gui_support.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "platform/tests/readable_window.h"
#include "raster/bitmap.h"
#include "raster/dialogs/histogram.h"
#include "raster/dialogs/mask_effect.h"
#include "raster/widgets/image_place.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace histogram_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// Columns of four colours, rows darker downward.
RasterImage Stripes(int w, int h) {
  RasterImage img;
  img.SetResolution(100, 100);
  img.Create(w, h, 24);
  const COLORREF c[4] = {RGB(200, 40, 40), RGB(40, 200, 40), RGB(40, 40, 200), RGB(220, 220, 220)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const COLORREF k = c[(x * 4) / w];
      const int f = 100 - 40 * y / h;
      img.SetPixelColor(x, y, RGB(GetRValue(k) * f / 100, GetGValue(k) * f / 100, GetBValue(k) * f / 100));
    }
  return img;
}

EBitmap* Import(DrawingWindow& w, const RasterImage& img, const char* name) {
  const auto file = w.box.dir / name;
  EXPECT_EQ(imaging::SaveImage(file, img, imaging::ImageFormat::Png), imaging::CodecError::None);
  CString error;
  return ImportImageFile(*w.doc, file, &error);
}

std::vector<EBitmap*> Images(SDoc& doc) {
  std::vector<EBitmap*> out;
  for (SElem* e : doc.m_elements)
    if (e->IsBitmap() && !e->m_erased) out.push_back(static_cast<EBitmap*>(e));
  return out;
}

void SelectOnly(SDoc& doc, std::initializer_list<SElem*> chosen) {
  for (SElem* e : doc.m_elements) e->Select(FALSE);
  for (SElem* e : chosen) e->Select(TRUE);
}

// A click at the middle of a rectangle of the dialog, given to the widget
// under it (a group box there passes it on to the dialog).
void Press(QWidget* d, const CRect& r) {
  const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  QWidget* target = d->childAt(at);
  if (!target) target = d;
  QTest::mouseClick(target, Qt::LeftButton, Qt::NoModifier, target->mapFrom(d, at));
}

template <typename T>
T* Child(QWidget* parent, const char* id) {
  T* w = parent->findChild<T*>(id);
  EXPECT_NE(w, nullptr) << id;
  return w;
}

void Undo(DrawingWindow& w) {
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
}

}  // namespace

// The mask filter: the path stands aside while the dialog is up, the 8-bit
// image becomes 24 bits, both images take the mask, one Ctrl+Z brings both
// back, and the result is in the saved file.
TEST(HistogramWindow, MaskFilterOverTheSelectedImages) {
  EditingWindow w("mask-filter");
  EBitmap* first = Import(w, Stripes(40, 30), "a.png");
  EBitmap* second = Import(w, Stripes(20, 20), "b.png");
  ASSERT_TRUE(first && second);
  second->m_pImage->m_bitmap.ChangeColorResolution(8);
  EPath* path = w.DrawRectangle(QPoint(500, 300), QPoint(560, 340));
  ASSERT_NE(path, nullptr);
  first = Images(*w.doc)[0];
  second = Images(*w.doc)[1];
  const RasterImage before1 = first->m_pImage->m_bitmap;
  const RasterImage before2 = second->m_pImage->m_bitmap;

  // No image among the selection: refused, the path stays selected.
  SelectOnly(*w.doc, {path});
  EXPECT_FALSE(Router().Update(kCmdMaskFilter).enabled);
  {
    ScopedMessageRecorder messages;
    EXPECT_TRUE(Router().Execute(kCmdMaskFilter));
    ASSERT_EQ(messages.Messages().size(), 1u);
    EXPECT_EQ(messages.Messages()[0].text, LoadStringId(2579));
    EXPECT_TRUE(path->IsSelected());
  }

  SelectOnly(*w.doc, {first, second, path});
  EXPECT_TRUE(Router().Update(kCmdMaskFilter).enabled);
  bool pathAside = false;
  int flags = -1;
  WhenModal<CDlgMaskEffect>([&](CDlgMaskEffect* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    pathAside = !path->IsSelected();
    Press(d, d->FrameRect(2));  // the gradient across
    auto* ops = Child<QComboBox>(d, "3571");
    ops->setCurrentIndex(ops->findText("Moyenne"));
    Child<QPushButton>(d, "3572")->click();  // options shown
    Child<QCheckBox>(d, "3573")->click();    // inverse masque
    Child<QPushButton>(d, "1")->click();
  });
  EXPECT_TRUE(Router().Execute(kCmdMaskFilter));
  EXPECT_TRUE(pathAside);
  EXPECT_TRUE(path->IsSelected());
  EXPECT_TRUE(w.doc->IsModified());

  // What the images should be: the across gradient, inverted, averaged in.
  RasterImage want1 = before1;
  RasterImage m;
  m.Create(40, 30, 24);
  mask::BuildMask(m, {2, 255, true, false, nullptr});
  flags = mask::CombineFlags(mask::kAverage, true, false);
  mask::Combine(want1, m, flags);
  first = Images(*w.doc)[0];
  second = Images(*w.doc)[1];
  EXPECT_TRUE(first->m_pImage->m_bitmap == want1);
  EXPECT_FALSE(first->m_pImage->m_bitmap == before1);
  EXPECT_EQ(second->m_pImage->m_bitmap.BitsPerPixel(), 24);

  Undo(w);
  EXPECT_TRUE(Images(*w.doc)[0]->m_pImage->m_bitmap == before1);
  EXPECT_TRUE(Images(*w.doc)[1]->m_pImage->m_bitmap == before2);

  // Again, then saved and opened.
  SelectOnly(*w.doc, {Images(*w.doc)[0]});
  WhenModal<CDlgMaskEffect>([&](CDlgMaskEffect* d) {
    Press(d, d->FrameRect(2));
    auto* ops = Child<QComboBox>(d, "3571");
    ops->setCurrentIndex(ops->findText("Moyenne"));
    Child<QCheckBox>(d, "3573")->click();
    Child<QPushButton>(d, "1")->click();
  });
  EXPECT_TRUE(Router().Execute(kCmdMaskFilter));
  w.SaveAndReopen("mask.ovn");
  SDoc& reopened = *w.doc;
  ASSERT_EQ(Images(reopened).size(), 2u);
  EXPECT_TRUE(Images(reopened)[0]->m_pImage->m_bitmap == want1);
}

// A loaded mask picture: the file dialog opened by a press on the fourth
// frame, the picture used in grey and stretched to the image.
TEST(HistogramWindow, MaskFilterWithALoadedMask) {
  EditingWindow w("mask-custom");
  EBitmap* image = Import(w, Stripes(30, 20), "a.png");
  ASSERT_NE(image, nullptr);
  RasterImage maskPicture;
  maskPicture.Create(3, 2, 24);
  maskPicture.Fill(RGB(255, 255, 255));
  maskPicture.SetPixelColor(0, 0, RGB(0, 0, 0));
  const auto maskFile = w.box.dir / "mask.png";
  ASSERT_EQ(imaging::SaveImage(maskFile, maskPicture, imaging::ImageFormat::Png), imaging::CodecError::None);
  const RasterImage before = image->m_pImage->m_bitmap;
  SelectOnly(*w.doc, {image});
  bool loaded = false;
  WhenModal<CDlgMaskEffect>([&](CDlgMaskEffect* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    WhenModal<QFileDialog>([&](QFileDialog* f) {
      auto* edit = f->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString(maskFile.string()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    Press(d, d->FrameRect(mask::kCustom));
    loaded = d->HasCustomMask() && d->MaskType() == mask::kCustom;
    auto* ops = Child<QComboBox>(d, "3571");
    ops->setCurrentIndex(ops->findText("Minimum"));
    Child<QPushButton>(d, "1")->click();
  });
  EXPECT_TRUE(Router().Execute(kCmdMaskFilter));
  EXPECT_TRUE(loaded);
  RasterImage want = before, m;
  m.Create(30, 20, 24);
  mask::BuildMask(m, {mask::kCustom, 255, false, false, &maskPicture});
  mask::Combine(want, m, mask::kMinimum);
  EXPECT_TRUE(Images(*w.doc)[0]->m_pImage->m_bitmap == want);
  EXPECT_EQ(Images(*w.doc)[0]->m_pImage->m_bitmap.GetPixelColor(0, 0), RGB(0, 0, 0));  // under the black corner
  EXPECT_EQ(Images(*w.doc)[0]->m_pImage->m_bitmap.GetPixelColor(29, 19), before.GetPixelColor(29, 19));
}

// The calibration: the typed percentage, one undo step per image, the
// remap on the pixels, and a group refused once.
TEST(HistogramWindow, CalibrationOfEverySelectedImage) {
  DrawingWindow w("calibration");
  EBitmap* a = Import(w, Stripes(40, 30), "a.png");
  EBitmap* b = Import(w, Stripes(16, 16), "b.png");
  ASSERT_TRUE(a && b);
  const RasterImage beforeA = a->m_pImage->m_bitmap, beforeB = b->m_pImage->m_bitmap;
  SelectOnly(*w.doc, {a, b});
  EXPECT_TRUE(Router().Update(kCmdHistogramCalibration).enabled);
  QString caption;
  WhenModal<SDlgGetReal>([&](SDlgGetReal* d) {
    caption = d->windowTitle();
    EXPECT_EQ(d->Edit()->text(), "50");
    d->Edit()->setText("80");
    d->accept();
  });
  EXPECT_TRUE(Router().Execute(kCmdHistogramCalibration));
  RasterImage wantA = beforeA, wantB = beforeB;
  histogram::Calibrate(wantA, 800);
  histogram::Calibrate(wantB, 800);
  EXPECT_TRUE(Images(*w.doc)[0]->m_pImage->m_bitmap == wantA);
  EXPECT_TRUE(Images(*w.doc)[1]->m_pImage->m_bitmap == wantB);
  EXPECT_FALSE(wantA == beforeA);
  EXPECT_TRUE(w.doc->IsModified());
  EXPECT_NE(w.doc->GetUndoMenuText().Find("Transformation sur l'image"), -1);
  // Two steps: the first Ctrl+Z gives back the second image only.
  Undo(w);
  EXPECT_TRUE(Images(*w.doc)[0]->m_pImage->m_bitmap == wantA);
  EXPECT_TRUE(Images(*w.doc)[1]->m_pImage->m_bitmap == beforeB);
  Undo(w);
  EXPECT_TRUE(Images(*w.doc)[0]->m_pImage->m_bitmap == beforeA);

  // Cancel changes nothing.
  WhenModal<SDlgGetReal>([&](SDlgGetReal* d) { d->reject(); });
  EXPECT_TRUE(Router().Execute(kCmdHistogramCalibration));
  EXPECT_TRUE(Images(*w.doc)[0]->m_pImage->m_bitmap == beforeA);

  // Saved and opened: the calibrated pixels are in the file.
  SelectOnly(*w.doc, {Images(*w.doc)[0]});
  WhenModal<SDlgGetReal>([&](SDlgGetReal* d) {
    d->Edit()->setText("150");  // taken as 100 %
    d->accept();
  });
  EXPECT_TRUE(Router().Execute(kCmdHistogramCalibration));
  RasterImage full = beforeA;
  histogram::Calibrate(full, 1000);
  w.SaveAndReopen("calibrated.ovn");
  SDoc& reopened = *w.doc;
  EXPECT_TRUE(Images(reopened)[0]->m_pImage->m_bitmap == full);
}

// The histogram dialog on two selected images: the larger handed reduced to
// 75 pixels, the counts and statistics of the small one by hand, the browse
// buttons, the channel buttons, and what the histogram area shows; a group
// in the selection is refused once.
TEST(HistogramWindow, HistogramDialogOfTheSelectedImages) {
  EditingWindow w("histogram");
  EPath* p1 = w.DrawRectangle(QPoint(500, 300), QPoint(560, 340));
  EPath* p2 = w.DrawRectangle(QPoint(600, 300), QPoint(660, 340));
  ASSERT_TRUE(p1 && p2);
  SelectOnly(*w.doc, {p1, p2});
  w.Choose(33146);  // Grouper
  SElem* group = nullptr;
  for (SElem* e : w.Live())
    if (e->IsPicture()) group = e;
  ASSERT_NE(group, nullptr);
  EBitmap* big = Import(w, Stripes(300, 150), "big.png");
  // 60 x 75: 1500 pixels of (30, 90, 150) on the left 20 columns, 3000 of
  // (30, 200, 150) on the rest.
  RasterImage small;
  small.SetResolution(100, 100);
  small.Create(60, 75, 24);
  for (int y = 0; y < 75; ++y)
    for (int x = 0; x < 60; ++x) small.SetPixelColor(x, y, x < 20 ? RGB(30, 90, 150) : RGB(30, 200, 150));
  EBitmap* little = Import(w, small, "small.png");
  ASSERT_TRUE(big && little);
  const RasterImage bigBefore = big->m_pImage->m_bitmap;
  SelectOnly(*w.doc, {big, group, little});
  w.doc->SetModified(FALSE);
  EXPECT_TRUE(Router().Update(kCmdShowHistogram).enabled);

  CSize handed0, handed1;
  histogram::Counts green{};
  QString stats[4];
  QString allPeak;
  bool firstState[2] = {}, lastState[2] = {}, stayed = false;
  QRgb bar = 0, beside = 0;
  int peakX = 0;
  WhenModal<CDlgHistogramme>([&](CDlgHistogramme* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    EXPECT_EQ(d->Count(), 2);
    Child<QPushButton>(d, "3574")->click();  // "Tous": the picture itself
    handed0 = CSize(d->DisplayImage().Width(), d->DisplayImage().Height());
    auto* next = Child<QPushButton>(d, "4573");
    auto* prev = Child<QPushButton>(d, "4575");
    firstState[0] = next->isEnabled();
    firstState[1] = prev->isEnabled();
    next->click();
    lastState[0] = next->isEnabled();
    lastState[1] = prev->isEnabled();
    handed1 = CSize(d->DisplayImage().Width(), d->DisplayImage().Height());
    allPeak = d->PeakText();
    Child<QPushButton>(d, "4557")->click();  // "Vert"
    green = d->Counts(1, histogram::kGreen);
    stats[0] = d->LowestText();
    stats[1] = d->HighestText();
    stats[2] = d->MedianText();
    stats[3] = d->PeakText();
    d->repaint();
    const QImage shot = d->grab().toImage();
    peakX = d->BinX(200);
    const int bottom = d->HistogramArea().bottom;
    bar = shot.pixel(peakX, bottom - 5) & 0xFFFFFF;
    beside = shot.pixel(d->BinX(150), bottom - 5) & 0xFFFFFF;
    Child<QPushButton>(d, "4573")->click();  // at the last: stays
    stayed = d->Current() == 1;
    Child<QPushButton>(d, "1")->click();
  });
  {
    ScopedMessageRecorder messages;
    EXPECT_TRUE(Router().Execute(kCmdShowHistogram));
    ASSERT_EQ(messages.Count(), 1u);
    EXPECT_EQ(messages.Last().text, LoadStringId(2515));
  }
  EXPECT_EQ(handed0, CSize(75, 37));  // 300 x 150 / 4, truncated
  EXPECT_EQ(handed1, CSize(60, 75));  // small enough: the image itself
  EXPECT_TRUE(firstState[0]);
  EXPECT_FALSE(firstState[1]);
  EXPECT_FALSE(lastState[0]);
  EXPECT_TRUE(lastState[1]);
  EXPECT_TRUE(stayed);
  EXPECT_EQ(green[90], 1500u);
  EXPECT_EQ(green[200], 3000u);
  EXPECT_EQ(stats[0], "90");
  EXPECT_EQ(stats[1], "200");
  EXPECT_EQ(stats[2], "200");  // half of 4500 is 2250: 1500 at 90 is short
  EXPECT_EQ(stats[3], "200");
  // All channels: 30 and 150 on every pixel (4500 each), tie -> the lower.
  EXPECT_EQ(allPeak, "30");
  // The green pen (the style's group box tints it a shade), the empty bin
  // beside it the background.
  EXPECT_EQ(qRed(bar), 0);
  EXPECT_EQ(qBlue(bar), 0);
  EXPECT_NEAR(qGreen(bar), 128, 4);
  EXPECT_GT(qRed(beside), 200);
  EXPECT_GT(qGreen(beside), 200);
  EXPECT_TRUE(Images(*w.doc)[0]->m_pImage->m_bitmap == bigBefore);  // nothing changes
  EXPECT_FALSE(w.doc->IsModified());
}

// The histogram dialog opened on a selected image reads whole in both
// languages: every statistic's label beside its value, the channel buttons
// below their frame's title; and its figures are those of the picture's
// known counts, a one-pixel picture giving its own value four times.
TEST(HistogramWindow, HistogramDialogReadsWholeInBothLanguages) {
  struct Case {
    const char* language;
    const char* labels[4];  // highest, lowest, median, peak
  };
  const Case cases[] = {
      {"fr", {"Intensité Max:", "Intensité Min:", "Intensité Moy.", "Intensité Globale:"}},
      {"en", {"Highest intensity:", "Lowest intensity:", "Median intensity:", "Peak intensity:"}},
  };
  const char* labelIds[4] = {"4565", "4563", "4040", "4042"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    LanguageForScope language(c.language);
    EditingWindow w("histogram_texts");
    // 8 x 4: 24 pixels of (40, 120, 250), 8 of (200, 120, 10); one pixel
    // of (77, 140, 210) beside it.
    RasterImage picture;
    picture.SetResolution(100, 100);
    picture.Create(8, 4, 24);
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 8; ++x) picture.SetPixelColor(x, y, y == 3 ? RGB(200, 120, 10) : RGB(40, 120, 250));
    RasterImage dot;
    dot.SetResolution(100, 100);
    dot.Create(1, 1, 24);
    dot.SetPixelColor(0, 0, RGB(77, 140, 210));
    EBitmap* blocks = Import(w, picture, "blocks.png");
    EBitmap* single = Import(w, dot, "dot.png");
    ASSERT_TRUE(blocks && single);
    SelectOnly(*w.doc, {blocks, single});
    w.doc->SetModified(FALSE);
    std::string unreadable = "not opened";
    QString labels[4];
    std::string red[4], blue[4], dotGreen[4];
    WhenModal<CDlgHistogramme>([&](CDlgHistogramme* d) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
      unreadable = readable::UnreadableText(d);
      for (int i = 0; i < 4; ++i) labels[i] = Child<QLabel>(d, labelIds[i])->text();
      const auto figures = [&](std::string* out) {
        out[0] = d->HighestText().toStdString();
        out[1] = d->LowestText().toStdString();
        out[2] = d->MedianText().toStdString();
        out[3] = d->PeakText().toStdString();
      };
      figures(red);
      Child<QPushButton>(d, "3352")->click();  // "Bleu"
      figures(blue);
      Child<QPushButton>(d, "4557")->click();  // "Vert"
      Child<QPushButton>(d, "4573")->click();  // >>: the one pixel
      figures(dotGreen);
      QTest::keyClick(d, Qt::Key_Escape);
    });
    EXPECT_TRUE(Router().Execute(kCmdShowHistogram));
    EXPECT_EQ(unreadable, "");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(labels[i].toStdString(), c.labels[i]);
    // Red: 24 at 40 and 8 at 200; half of 32 is reached at 40.
    EXPECT_EQ(red[0], "200");
    EXPECT_EQ(red[1], "40");
    EXPECT_EQ(red[2], "40");
    EXPECT_EQ(red[3], "40");
    // Blue: 8 at 10 and 24 at 250; half of 32 needs the 250s.
    EXPECT_EQ(blue[0], "250");
    EXPECT_EQ(blue[1], "10");
    EXPECT_EQ(blue[2], "250");
    EXPECT_EQ(blue[3], "250");
    for (int i = 0; i < 4; ++i) EXPECT_EQ(dotGreen[i], "140") << i;
    EXPECT_FALSE(w.doc->IsModified());
  }
}

// The mask dialog's own controls.
TEST(HistogramWindow, MaskDialogControls) {
  App();
  CDlgMaskEffect d;
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  auto* ops = Child<QComboBox>(&d, "3571");
  EXPECT_EQ(ops->currentText(), "Ajouter");
  EXPECT_EQ(ops->itemText(0), "Ajouter");
  EXPECT_EQ(ops->itemText(2), "ET logique");
  EXPECT_EQ(ops->itemText(9), "Soustraire");
  EXPECT_EQ(d.OperationCode(), 768);
  ops->setCurrentIndex(ops->findText("ET logique"));
  EXPECT_EQ(d.OperationCode(), 0);

  // Options: the dialog grows by the panel's width plus 7.
  const int collapsed = d.width();
  auto* options = Child<QPushButton>(&d, "3572");
  options->click();
  const int full = d.width();
  EXPECT_EQ(full - collapsed, Child<QWidget>(&d, "4018")->width() + 7);
  options->click();
  EXPECT_EQ(d.width(), collapsed);
  options->click();

  // Step: the arrows wrap, a typed value out of range is corrected at once.
  auto* spin = Child<CUpDown>(&d, "4046");
  auto* step = Child<QLineEdit>(&d, "3576");
  spin->Up()->click();
  EXPECT_EQ(step->text(), "2");
  spin->Down()->click();
  EXPECT_EQ(step->text(), "255");
  step->setText("1");
  EXPECT_EQ(step->text(), "2");
  step->setText("300");
  EXPECT_EQ(step->text(), "255");
  step->setText("9");

  // Both inverts: flags 17 with "ET logique".
  Child<QCheckBox>(&d, "3573")->click();
  Child<QCheckBox>(&d, "3578")->click();
  // The selection mark follows a press on a frame; the background keeps it.
  Press(&d, d.FrameRect(1));
  EXPECT_EQ(d.MaskType(), 1);
  Press(&d, CRect(d.width() - 6, d.height() - 6, d.width(), d.height()));
  EXPECT_EQ(d.MaskType(), 1);
  d.repaint();
  const QImage shot = d.grab().toImage();
  CRect f1 = d.FrameRect(1), f0 = d.FrameRect(0);
  EXPECT_EQ(shot.pixel(f1.left - 1, (f1.top + f1.bottom) / 2) & 0xFFFFFF, 0u);  // marked
  EXPECT_NE(shot.pixel(f0.left - 1, (f0.top + f0.bottom) / 2) & 0xFFFFFF, 0u);  // not marked
  // The inverted thumbnail of the square kind: black at its centre.
  EXPECT_EQ(shot.pixel((f1.left + f1.right) / 2, (f1.top + f1.bottom) / 2) & 0xFFFFFF, 0u);
  Child<QPushButton>(&d, "1")->click();
  EXPECT_EQ(d.Step(), 9);
  RasterImage m;
  m.Create(10, 6, 24);
  d.BuildMask(m);
  EXPECT_EQ(d.CombineFlags(), 17);
  RasterImage want;
  want.Create(10, 6, 24);
  mask::BuildMask(want, {1, 9, true, false, nullptr});
  EXPECT_TRUE(m == want);
}

}  // namespace histogram_gui_test
