// Picture effects from the main window: the Bitmap menu picks the tool, a
// click on the image opens its dialog, the accepted settings change the
// image, Ctrl+Z brings it back, and the change survives saving; then the
// dialogs' own controls, driven as a user would.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QToolButton>
#include <QtTest/QTest>
#include <chrono>
#include <cstdlib>

#include "app/shell/command_router.h"
#include "app/bitmap/raster_effect_dialogs.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/image_effects.h"
#include "raster/bitmap.h"
#include "raster/tools/tool_effects_bmp.h"
#include "raster/widgets/image_place.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace raster_effects_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// A picture with a colour step: the left half warm, the right half cool.
RasterImage TwoColours(int w, int h) {
  RasterImage img;
  img.SetResolution(100, 100);
  img.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, x < w / 2 ? RGB(200, 120, 40) : RGB(30, 90, 160));
  return img;
}

std::vector<EBitmap*> Images(SDoc& doc) {
  std::vector<EBitmap*> out;
  for (SElem* e : doc.m_elements)
    if (e->IsBitmap() && !e->m_erased) out.push_back(static_cast<EBitmap*>(e));
  return out;
}

template <typename T>
T* Child(QWidget* parent, const char* id) {
  T* w = parent->findChild<T*>(id);
  EXPECT_NE(w, nullptr) << id;
  return w;
}

// Leaves a box as the user does after typing in it.
void Type(QLineEdit* box, const QString& text) {
  box->setText(text);
  emit box->editingFinished();
}

bool AllGrey(const RasterImage& img) {
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) {
      const COLORREF c = img.GetPixelColor(x, y);
      if (GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c)) return false;
    }
  return true;
}

// Clicks the view at the centre of the element.

}  // namespace

TEST(RasterEffectsWindow, SpecialEffectsAndColourAdjustmentFromTheBitmapMenu) {
  DrawingWindow w("raster-effects");
  const auto file = w.box.dir / "step.png";
  ASSERT_EQ(imaging::SaveImage(file, TwoColours(40, 30), imaging::ImageFormat::Png), imaging::CodecError::None);
  CString error;
  ASSERT_NE(ImportImageFile(*w.doc, file, &error), nullptr);
  ASSERT_EQ(Images(*w.doc).size(), 1u);
  EBitmap* image = Images(*w.doc).front();
  const RasterImage original = image->m_pImage->m_bitmap;

  // Bitmap > Effets spéciaux > Transformation d'image: the tool, checked.
  w.Choose(33139);
  EXPECT_EQ(GetCurrentToolId(), kToolTransBmp);
  EXPECT_TRUE(Router().Update(33139).checked);
  EXPECT_FALSE(Router().Update(33138).checked);

  bool previewGrey = false;
  CSize handed;
  WhenModal<CEffectsSpeciaux>([&](CEffectsSpeciaux* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    handed = CSize(d->Source().Width(), d->Source().Height());
    QTest::mouseClick(Child<QPushButton>(d, "3422"), Qt::LeftButton);  // "Gris"
    d->repaint();
    previewGrey = d->Working().BitsPerPixel() == 8 && AllGrey(d->Working());
    Child<QPushButton>(d, "1")->click();
  });
  w.ClickOnMiddleOf(image);
  EXPECT_EQ(handed, CSize(40, 30));  // small pictures are handed whole
  EXPECT_TRUE(previewGrey);
  image = Images(*w.doc).front();
  EXPECT_TRUE(AllGrey(image->m_pImage->m_bitmap));
  EXPECT_EQ(image->m_pImage->m_bitmap.GetPixelColor(0, 0), image->m_pImage->m_bitmap.GetPixelColor(19, 29));
  EXPECT_NE(image->m_pImage->m_bitmap.GetPixelColor(0, 0), image->m_pImage->m_bitmap.GetPixelColor(39, 0));
  EXPECT_TRUE(w.doc->IsModified());

  // Ctrl+Z: the picture as it was.
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  ASSERT_EQ(Images(*w.doc).size(), 1u);
  image = Images(*w.doc).front();
  EXPECT_TRUE(image->m_pImage->m_bitmap == original);

  // Bitmap > Color > Ajustement des couleurs: brightness +20 %.
  w.Choose(33133);
  EXPECT_EQ(GetCurrentToolId(), kToolModifColorBmp);
  int slider = 0;
  WhenModal<CFiltreBitmap>([&](CFiltreBitmap* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    Type(Child<QLineEdit>(d, "3167"), "20");
    slider = Child<QSlider>(d, "3163")->value();
    Child<QPushButton>(d, "1")->click();
  });
  w.ClickOnMiddleOf(image);
  EXPECT_EQ(slider, 200);
  image = Images(*w.doc).front();
  EXPECT_EQ(image->m_pImage->m_bitmap.GetPixelColor(0, 0), RGB(251, 171, 91));
  EXPECT_EQ(image->m_pImage->m_bitmap.GetPixelColor(39, 29), RGB(81, 141, 211));

  // "Quitter" leaves the picture alone.
  WhenModal<CFiltreBitmap>([&](CFiltreBitmap* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    Type(Child<QLineEdit>(d, "3167"), "-50");
    Child<QPushButton>(d, "2")->click();
  });
  w.ClickOnMiddleOf(image);
  EXPECT_EQ(Images(*w.doc).front()->m_pImage->m_bitmap.GetPixelColor(0, 0), RGB(251, 171, 91));

  // Saved and opened again: the change is in the file.
  w.SaveAndReopen("effects.ovn");
  SDoc& reopened = *w.doc;
  ASSERT_EQ(Images(reopened).size(), 1u);
  EXPECT_EQ(Images(reopened).front()->m_pImage->m_bitmap.GetPixelColor(0, 0), RGB(251, 171, 91));
}

TEST(RasterEffectsWindow, PaintEffectNegativeAndNoiseFromTheBitmapMenu) {
  DrawingWindow w("raster-effects-2");
  const auto file = w.box.dir / "step.png";
  ASSERT_EQ(imaging::SaveImage(file, TwoColours(40, 30), imaging::ImageFormat::Png), imaging::CodecError::None);
  CString error;
  ASSERT_NE(ImportImageFile(*w.doc, file, &error), nullptr);
  EBitmap* image = Images(*w.doc).front();
  RasterImage expected = image->m_pImage->m_bitmap;

  // Effet peinture: a press on the third preview accepts zone 3 + 2.
  w.Choose(33220);
  WhenModal<CDlgOilyField>([&](CDlgOilyField* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    d->repaint();
    const CRect r = d->PreviewRectAt(2);
    QTest::mouseClick(d, Qt::LeftButton, Qt::NoModifier, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  });
  w.ClickOnMiddleOf(image);
  effects::ApplyPaintEffect(expected, 5);
  image = Images(*w.doc).front();
  EXPECT_TRUE(image->m_pImage->m_bitmap == expected);

  // Négatif: no dialog; every channel inverted.
  w.Choose(33131);
  EXPECT_TRUE(Router().Update(33131).checked);
  const COLORREF before = image->m_pImage->m_bitmap.GetPixelColor(3, 3);
  w.ClickOnMiddleOf(image);
  image = Images(*w.doc).front();
  EXPECT_EQ(image->m_pImage->m_bitmap.GetPixelColor(3, 3),
            RGB(255 - GetRValue(before), 255 - GetGValue(before), 255 - GetBValue(before)));

  // Bruit: amount 200 on green only.
  const RasterImage beforeNoise = image->m_pImage->m_bitmap;
  w.Choose(33138);
  WhenModal<CNoise>([&](CNoise* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    d->AmountEdit()->setText("200");
    Child<QRadioButton>(d, "3353")->click();
    Child<QPushButton>(d, "1")->click();
  });
  w.ClickOnMiddleOf(image);
  image = Images(*w.doc).front();
  bool greenMoved = false;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) {
      const COLORREF a = beforeNoise.GetPixelColor(x, y), b = image->m_pImage->m_bitmap.GetPixelColor(x, y);
      ASSERT_EQ(GetRValue(a), GetRValue(b));
      ASSERT_EQ(GetBValue(a), GetBValue(b));
      ASSERT_LE(std::abs(GetGValue(a) - GetGValue(b)), 51);
      greenMoved = greenMoved || GetGValue(a) != GetGValue(b);
    }
  EXPECT_TRUE(greenMoved);
}

// The sharpen slider and its box move together; Reset stops sharpening; an
// 8-bit picture refuses noise reduction; zoom presses repaint without
// running the effects again.
TEST(RasterEffectDialogs, SpecialEffectsControls) {
  DrawingWindow w("raster-effects-3");
  CEffectsSpeciaux d(w.frame);
  d.SetSource(TwoColours(100, 50));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QApplication::processEvents();
  QSlider* slider = Child<QSlider>(&d, "3418");
  QLineEdit* box = Child<QLineEdit>(&d, "3419");
  Type(box, "25");
  EXPECT_EQ(slider->value(), 250);
  EXPECT_TRUE(d.Settings().sharpenTouched);
  slider->setValue(0);
  EXPECT_EQ(box->text(), "0");
  EXPECT_TRUE(d.Settings().sharpenTouched);  // moved back to 0: still applied
  Child<QPushButton>(&d, "2008")->click();
  EXPECT_FALSE(d.Settings().sharpenTouched);
  Type(box, "0");
  EXPECT_FALSE(d.Settings().sharpenTouched);

  // Emboss "Sud-Ouest" with the default depth.
  QComboBox* direction = Child<QComboBox>(&d, "3413");
  direction->setCurrentIndex(5);
  emit direction->activated(5);
  QTest::mouseClick(Child<QPushButton>(&d, "3415"), Qt::LeftButton);
  EXPECT_EQ(d.Settings().embossDirection, 5);
  EXPECT_EQ(d.Settings().embossDepth, 500);
  d.repaint();
  RasterImage expected = d.Source();
  imaging::Emboss(expected, 5, 500);
  EXPECT_TRUE(d.Working() == expected);

  // Zoom: three left presses give 1, 2, 2; the repaint reuses the preview.
  const CRect r = d.PreviewRect();
  ASSERT_FALSE(r.IsRectEmpty());
  QApplication::processEvents();
  const int renders = d.RenderCount();
  for (int expectedLevel : {1, 2, 2}) {
    QTest::mouseClick(&d, Qt::LeftButton, Qt::NoModifier, QPoint(r.left + 5, r.top + 5));
    QApplication::processEvents();  // the preview's own repaint
    EXPECT_EQ(d.Zoom().level, expectedLevel);
  }
  EXPECT_EQ(d.RenderCount(), renders);
  // Any other change renders again.
  QTest::mouseClick(Child<QPushButton>(&d, "3422"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_GT(d.RenderCount(), renders);
  EXPECT_EQ(d.Zoom().cy, 50 - 1 - 1);  // five pixels down a preview of 2.6 pixels a row: row 1 from the top

  // The noise-size box takes at least 1.
  Type(Child<QLineEdit>(&d, "3420"), "0");
  EXPECT_EQ(Child<QLineEdit>(&d, "3420")->text(), "1");
  d.reject();
  EXPECT_FALSE(d.Working().IsAllocated());

  CEffectsSpeciaux palette(w.frame);
  RasterImage eight;
  eight.Create(10, 10, 8);
  palette.SetSource(eight);
  palette.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&palette));
  QPushButton* noise = Child<QPushButton>(&palette, "3421");
  QTest::mouseClick(noise, Qt::LeftButton);
  EXPECT_FALSE(noise->isChecked());
  EXPECT_FALSE(palette.Settings().noise);
  palette.reject();
}

TEST(RasterEffectDialogs, ColourAdjustmentSlidersAndBoxes) {
  DrawingWindow w("raster-effects-4");
  CFiltreBitmap d(w.frame);
  d.SetSource(TwoColours(60, 60));
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QApplication::processEvents();
  Child<QSlider>(&d, "3158")->setValue(250);
  EXPECT_EQ(Child<QLineEdit>(&d, "3164")->text(), "25");
  Child<QSlider>(&d, "3160")->setValue(150);
  EXPECT_EQ(Child<QLineEdit>(&d, "3165")->text(), "1,5");  // the French decimal comma
  EXPECT_TRUE(d.Settings().useSaturation && d.Settings().useGamma);
  d.repaint();
  RasterImage expected = d.Source();
  imaging::ChangeSaturation(expected, 250);
  imaging::GammaCorrect(expected, 150);
  EXPECT_TRUE(d.Working() == expected);
  // The same settings on a full picture, stored top-down.
  RasterImage full = TwoColours(60, 60);
  d.ApplyToImage(full);
  EXPECT_EQ(full.ViewPerspective(), VIEW_TOP_LEFT);
  EXPECT_EQ(full.GetPixelColor(0, 0), expected.GetPixelColor(0, 0));
  EXPECT_EQ(full.GetPixelColor(59, 59), expected.GetPixelColor(59, 59));

  Child<QPushButton>(&d, "2008")->click();
  EXPECT_FALSE(d.Settings().useSaturation || d.Settings().useGamma);
  EXPECT_EQ(Child<QSlider>(&d, "3160")->value(), 100);
  Type(Child<QLineEdit>(&d, "3165"), "1");
  EXPECT_FALSE(d.Settings().useGamma);
  Type(Child<QLineEdit>(&d, "3165"), "2");
  EXPECT_EQ(Child<QSlider>(&d, "3160")->value(), 200);
  EXPECT_TRUE(d.Settings().useGamma);
  Type(Child<QLineEdit>(&d, "3164"), "150");  // past the slider: applied as typed
  EXPECT_EQ(Child<QSlider>(&d, "3158")->value(), 1000);
  EXPECT_EQ(d.Settings().saturation, 150.0);
  // Far beyond its slider a typed amount puts the slider at the end it lies
  // beyond, never at the opposite one.
  const struct {
    const char *box, *slider, *typed;
    bool atMaximum;
  } far[] = {{"3164", "3158", "3e9", true},
             {"3164", "3158", "-3e9", false},
             {"3165", "3160", "1e300", true},
             {"3164", "3158", "-1e300", false}};
  for (const auto& c : far) {
    Type(Child<QLineEdit>(&d, c.box), c.typed);
    const QSlider* s = Child<QSlider>(&d, c.slider);
    EXPECT_EQ(s->value(), c.atMaximum ? s->maximum() : s->minimum()) << c.box << " " << c.typed;
  }
  d.reject();
}

TEST(RasterEffectDialogs, PaintEffectZonesAndNoiseAmount) {
  DrawingWindow w("raster-effects-5");
  CDlgOilyField d(w.frame);
  ASSERT_EQ(d.SetImage(TwoColours(75, 37), nullptr), 1);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  QApplication::processEvents();
  auto labels = [&] {
    std::vector<QString> out;
    for (const char* id : {"3622", "4802", "4804", "3628", "3630"}) out.push_back(Child<QLabel>(&d, id)->text());
    return out;
  };
  EXPECT_EQ(labels(), (std::vector<QString>{"3", "4", "5", "6", "7"}));
  struct Case {
    const char* typed;
    int zone;
  };
  for (const Case& c : {Case{"50", 30}, Case{"1", 3}, Case{"28", 28}}) {
    d.ZoneEdit()->setText(c.typed);
    EXPECT_EQ(d.Zone(), c.zone) << c.typed;
  }
  EXPECT_EQ(labels(), (std::vector<QString>{"28", "29", "30", "4", "5"}));
  d.ZoneEdit()->setText("30");
  d.Spin()->Up()->click();
  EXPECT_EQ(d.Zone(), 3);
  d.Spin()->Down()->click();
  EXPECT_EQ(d.Zone(), 30);
  Child<QPushButton>(&d, "3207")->click();
  EXPECT_EQ(d.Zone(), 3);
  EXPECT_EQ(labels(), (std::vector<QString>{"3", "4", "5", "6", "7"}));

  // The previews show the image painted: not the dialog's plain background.
  d.ZoneEdit()->setText("28");
  const QImage shot = d.grab().toImage();
  const CRect r = d.PreviewRectAt(4);
  ASSERT_FALSE(r.IsRectEmpty());
  EXPECT_NE(shot.pixel(r.left + 3, r.top + 3), shot.pixel(r.right + 6, r.top + 3));
  // A press on the last preview at zone 28 accepts 32.
  QTest::mouseClick(&d, Qt::LeftButton, Qt::NoModifier, QPoint(r.left + 2, r.top + 2));
  EXPECT_EQ(d.result(), QDialog::Accepted);
  EXPECT_EQ(d.ChosenZone(), 32);

  CNoise noise(w.frame);
  noise.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&noise));
  EXPECT_EQ(noise.AmountEdit()->text(), "0");
  EXPECT_TRUE(Child<QRadioButton>(&noise, "3349")->isChecked());
  for (const Case& c : {Case{"1500", 999}, Case{"-5", 0}, Case{"40", 40}}) {
    noise.AmountEdit()->setText(c.typed);
    EXPECT_EQ(noise.GetAmount(), c.zone);
    EXPECT_EQ(noise.AmountEdit()->text(), QString::number(c.zone));
  }
  Child<QRadioButton>(&noise, "3352")->click();
  EXPECT_EQ(noise.GetChannel(), 3);
  noise.reject();
}

// A region clips the preview: the picture shows inside its outline only;
// an outline with a hole inside leaves the hole unpainted.
TEST(RasterEffectDialogs, PreviewKeepsToTheRegion) {
  DrawingWindow w("raster-effects-6");
  RasterImage red;
  red.Create(100, 100, 24);
  red.Fill(RGB(255, 0, 0));
  const effects::Outlines leftHalfWithHole = {{{0, 0}, {50, 0}, {50, 100}, {0, 100}},
                                              {{10, 10}, {40, 10}, {40, 40}, {10, 40}}};
  CFiltreBitmap d(w.frame);
  d.SetSourceWithOutlines(red, leftHalfWithHole);
  d.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
  const QImage shot = d.grab().toImage();
  const CRect r = d.PreviewRect();
  ASSERT_FALSE(r.IsRectEmpty());
  auto at = [&](double fx, double fyFromBottom) {
    return QColor(shot.pixel(r.left + static_cast<int>(fx * r.Width()),
                             r.bottom - 1 - static_cast<int>(fyFromBottom * r.Height())));
  };
  EXPECT_EQ(at(0.25, 0.75), QColor(255, 0, 0));  // inside the outline
  EXPECT_NE(at(0.75, 0.75), QColor(255, 0, 0));  // right half: outside
  EXPECT_NE(at(0.25, 0.25), QColor(255, 0, 0));  // the hole, near the bottom
  d.reject();
  EXPECT_TRUE(d.OutlineList().empty());
}

}  // namespace raster_effects_gui_test

namespace raster_effects_gui_test {

namespace {

EBitmap* ImportPicture(DrawingWindow& w, const RasterImage& picture, const char* name) {
  const auto file = w.box.dir / name;
  EXPECT_EQ(imaging::SaveImage(file, picture, imaging::ImageFormat::Bmp), imaging::CodecError::None);
  CString error;
  EXPECT_NE(ImportImageFile(*w.doc, file, &error), nullptr);
  const std::vector<EBitmap*> images = Images(*w.doc);
  EXPECT_EQ(images.size(), 1u);
  return images.empty() ? nullptr : images.front();
}

// Whether the middle of a rectangle of a dialog shows the colour, give or
// take the little that painting the preview may shift it.
bool ShownAt(QWidget* d, const CRect& r, COLORREF colour) {
  const QColor c = d->grab().toImage().pixelColor((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  return std::abs(c.red() - GetRValue(colour)) <= 4 && std::abs(c.green() - GetGValue(colour)) <= 4 &&
         std::abs(c.blue() - GetBValue(colour)) <= 4;
}

}  // namespace

// A strip of 1000 x 3 pixels: its copy in the dialogs is a single row, and
// the fitted preview used to round to no height at all, so that the paint
// effect and the special effects showed nothing of it.
TEST(RasterEffectsWindow, AThinStripIsPreviewedInTheEffectDialogs) {
  DrawingWindow w("raster-effects-strip");
  RasterImage strip;
  strip.SetResolution(100, 100);
  strip.Create(1000, 3, 24);
  strip.Fill(RGB(200, 120, 40));
  EBitmap* image = ImportPicture(w, strip, "strip.bmp");
  ASSERT_NE(image, nullptr);
  const RasterImage original = image->m_pImage->m_bitmap;

  w.Choose(33220);
  bool paintShown = false;
  WhenModal<CDlgOilyField>([&](CDlgOilyField* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    d->repaint();
    for (int i = 0; i < 5; ++i) {
      const CRect r = d->PreviewRectAt(i);
      EXPECT_FALSE(r.IsRectEmpty()) << "preview " << i;
      if (!r.IsRectEmpty()) {
        EXPECT_TRUE(ShownAt(d, r, RGB(200, 120, 40))) << "preview " << i;
      }
    }
    paintShown = true;
    QTest::keyClick(d, Qt::Key_Escape);
  });
  w.ClickOnMiddleOf(image);
  EXPECT_TRUE(paintShown);
  image = Images(*w.doc).front();
  EXPECT_TRUE(image->m_pImage->m_bitmap == original);

  w.Choose(33139);
  bool effectsShown = false;
  WhenModal<CEffectsSpeciaux>([&](CEffectsSpeciaux* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    d->repaint();
    const CRect r = d->PreviewRect();
    EXPECT_FALSE(r.IsRectEmpty());
    if (!r.IsRectEmpty()) {
      EXPECT_TRUE(ShownAt(d, r, RGB(200, 120, 40)));
    }
    effectsShown = true;
    Child<QPushButton>(d, "2")->click();
  });
  w.ClickOnMiddleOf(image);
  EXPECT_TRUE(effectsShown);
  EXPECT_TRUE(Images(*w.doc).front()->m_pImage->m_bitmap == original);
  SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
}

// The paint effect at the largest zone its window takes, on a camera-size
// picture: once accepted, it holds the window about as long as the
// smallest zone does, where it used to take several times as long (each
// pixel counted its whole square again along every row). The picture gets
// the pixels of the effect, and Ctrl+Z takes them back.
TEST(RasterEffectsWindow, PaintEffectOfTheLargestZoneOnACameraPicture) {
  DrawingWindow w("raster-effects-camera");
  RasterImage photo;
  photo.SetResolution(300, 300);
  photo.Create(4000, 3000, 24);
  for (int y = 0; y < 3000; ++y) {
    BYTE* row = photo.ScanLine(y);
    for (int x = 0; x < 4000; ++x) {
      row[3 * x] = static_cast<BYTE>((x * 7 + y) & 255);
      row[3 * x + 1] = static_cast<BYTE>((x / 3 + y * 5) & 255);
      row[3 * x + 2] = static_cast<BYTE>(((x ^ y) * 13) & 255);
    }
  }
  EBitmap* image = ImportPicture(w, photo, "camera.bmp");
  ASSERT_NE(image, nullptr);
  const RasterImage original = image->m_pImage->m_bitmap;

  // Seconds from "Accepter" until the window answers again.
  auto paint = [&](int zone) {
    w.Choose(33220);
    std::chrono::steady_clock::time_point accepted{};
    WhenModal<CDlgOilyField>([&, zone](CDlgOilyField* d) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
      d->ZoneEdit()->setText(QString::number(zone));
      EXPECT_EQ(d->Zone(), zone);
      accepted = std::chrono::steady_clock::now();
      Child<QPushButton>(d, "1")->click();
    });
    w.ClickOnMiddleOf(Images(*w.doc).front());
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - accepted).count();
  };
  const double smallest = paint(3);
  RasterImage expected = original;
  ASSERT_TRUE(effects::ApplyPaintEffect(expected, 3));
  EXPECT_TRUE(Images(*w.doc).front()->m_pImage->m_bitmap == expected);
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(Images(*w.doc).front()->m_pImage->m_bitmap == original);

  const double largest = paint(30);
  EXPECT_LT(largest, 3 * smallest + 1.0) << largest << " s at zone 30 against " << smallest << " s at zone 3";
  expected = original;
  ASSERT_TRUE(effects::ApplyPaintEffect(expected, 30));
  EXPECT_TRUE(Images(*w.doc).front()->m_pImage->m_bitmap == expected);
  EXPECT_TRUE(w.doc->IsModified());
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(Images(*w.doc).front()->m_pImage->m_bitmap == original);
  SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
}

}  // namespace raster_effects_gui_test
