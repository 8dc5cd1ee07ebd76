// The picture effect dialogs walked from the main window as a sign maker
// does: a picture larger than the preview, the special effects and the
// colour adjustment opened by a click of their tool, values typed the French
// way or not at all readable, Escape, Ctrl+Z, the English window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QtTest/QTest>
#include <chrono>

#include "app/bitmap/raster_effect_dialogs.h"
#include "app/shell/command_router.h"
#include "app/shell/texts.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "app/testing/typing.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/image_effects.h"
#include "platform/message.h"
#include "platform/tests/readable_window.h"
#include "raster/bitmap.h"
#include "raster/widgets/image_place.h"

namespace effect_dialogs_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// A picture with detail: a gradient crossed by bands.
RasterImage Detailed(int w, int h) {
  RasterImage img;
  img.SetResolution(100, 100);
  img.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.SetPixelColor(x, y, (x / 7 + y / 5) % 3 == 0 ? RGB(250, 250, 250) : RGB(x * 255 / w, y * 255 / h, 90));
  return img;
}

EBitmap* OnlyImage(SDoc& doc) {
  EBitmap* found = nullptr;
  for (SElem* e : doc.m_elements)
    if (e->IsBitmap() && !e->m_erased) found = static_cast<EBitmap*>(e);
  return found;
}

EBitmap* Import(DrawingWindow& w, const RasterImage& picture) {
  const auto file = w.box.dir / "picture.png";
  EXPECT_EQ(imaging::SaveImage(file, picture, imaging::ImageFormat::Png), imaging::CodecError::None);
  CString error;
  EXPECT_NE(ImportImageFile(*w.doc, file, &error), nullptr);
  return OnlyImage(*w.doc);
}


template <typename T>
T* Child(QWidget* parent, const char* id) {
  T* w = parent->findChild<T*>(id);
  EXPECT_NE(w, nullptr) << id;
  return w;
}

// Types into a box with the keyboard and leaves it with Tab.
void TypeAndLeave(QLineEdit* box, const QString& text) {
  box->setFocus();
  box->selectAll();
  TypeInto(box, text);
  QTest::keyClick(box, Qt::Key_Tab);
  QApplication::processEvents();
}

// The last message shown, or "" when none was.
std::string Said(const ScopedMessageRecorder& messages) {
  return messages.Count() ? messages.Last().text.ToUtf8() : std::string();
}

}  // namespace

class EffectDialogsWalk : public ::testing::Test {
 protected:
  void TearDown() override { SetCurrentTool(nullptr, nullptr, kToolSel, FALSE); }
};

// A photograph larger than the preview: Escape leaves it as it was and
// unchanged; noise reduction of a size a user may well type previews and
// applies without holding the window up; a sharpen amount typed with the
// French comma is the amount applied; Ctrl+Z brings the picture back.
TEST_F(EffectDialogsWalk, SpecialEffectsOnALargePictureFromTheBitmapMenu) {
  DrawingWindow w("fx-walk-large");
  EBitmap* image = Import(w, Detailed(640, 420));
  ASSERT_NE(image, nullptr);
  const RasterImage original = image->m_pImage->m_bitmap;
  w.doc->SetModified(FALSE);
  const CString undoBefore = w.doc->GetUndoMenuText();

  w.Choose(33139);  // Bitmap > Effets spéciaux > Transformation d'image
  CSize handed;
  WhenModal<CEffectsSpeciaux>([&](CEffectsSpeciaux* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    handed = CSize(d->Source().Width(), d->Source().Height());
    QTest::mouseClick(Child<QPushButton>(d, "3422"), Qt::LeftButton);  // "Gris"
    QTest::keyClick(d, Qt::Key_Escape);
  });
  w.ClickOnMiddleOf(image);
  EXPECT_EQ(handed, CSize(500, 328));  // the preview copy
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original);
  EXPECT_FALSE(w.doc->IsModified());
  EXPECT_EQ(w.doc->GetUndoMenuText(), undoBefore);

  const auto start = std::chrono::steady_clock::now();
  int slider = 0;
  WhenModal<CEffectsSpeciaux>([&](CEffectsSpeciaux* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    TypeAndLeave(Child<QLineEdit>(d, "3419"), "12,5");
    slider = Child<QSlider>(d, "3418")->value();
    TypeAndLeave(Child<QLineEdit>(d, "3420"), "60");
    QTest::mouseClick(Child<QPushButton>(d, "3421"), Qt::LeftButton);  // "Réduire bruit"
    d->repaint();
    RasterImage shown = d->Source();
    imaging::Sharpen(shown, 125);
    imaging::ReduceNoise(shown, 60);
    EXPECT_TRUE(d->Working() == shown);
    QTest::mouseClick(Child<QPushButton>(d, "1"), Qt::LeftButton);
  });
  w.ClickOnMiddleOf(image);
  const auto took = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(slider, 125);
  RasterImage expected = original;
  imaging::Sharpen(expected, 125);
  imaging::ReduceNoise(expected, 60);
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == expected);
  EXPECT_FALSE(expected == original);
  EXPECT_TRUE(w.doc->IsModified());
  // Previewed twice and applied once, well within the time a user waits.
  EXPECT_LT(took, std::chrono::seconds(8));

  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original);
}

// A camera photograph, noise reduction of size 60 and "Appliquer": the
// whole photograph is filtered while the user waits a moment, not the
// dozen seconds it took, with the median's own pixels; Ctrl+Z brings the
// photograph back.
TEST_F(EffectDialogsWalk, NoiseReductionOfACameraPhotoIsAppliedInAMoment) {
  DrawingWindow w("fx-walk-camera");
  RasterImage photo;
  ASSERT_TRUE(photo.Create(4000, 3000, 24));
  photo.SetResolution(300, 300);
  for (int y = 0; y < 3000; ++y)
    for (int x = 0; x < 4000; ++x)
      photo.SetPixelColor(x, y, RGB((x * 13 + y * 7) % 256, (x / 7 + y / 5) % 3 ? 250 : x % 256, (x ^ y) % 256));
  EBitmap* image = Import(w, photo);
  ASSERT_NE(image, nullptr);
  const RasterImage original = image->m_pImage->m_bitmap;
  w.doc->SetModified(FALSE);

  w.Choose(33139);  // Bitmap > Effets spéciaux > Transformation d'image
  std::chrono::steady_clock::time_point applied;
  WhenModal<CEffectsSpeciaux>([&](CEffectsSpeciaux* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    TypeAndLeave(Child<QLineEdit>(d, "3420"), "60");
    QTest::mouseClick(Child<QPushButton>(d, "3421"), Qt::LeftButton);  // "Réduire bruit"
    d->repaint();
    applied = std::chrono::steady_clock::now();
    QTest::mouseClick(Child<QPushButton>(d, "1"), Qt::LeftButton);  // "Appliquer"
  });
  w.ClickOnMiddleOf(image);
  const auto took = std::chrono::steady_clock::now() - applied;
  // About a second here; it was eleven.
  EXPECT_LT(took, std::chrono::seconds(8));
  RasterImage expected = original;
  imaging::ReduceNoise(expected, 60);
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == expected);
  EXPECT_FALSE(expected == original);
  EXPECT_TRUE(w.doc->IsModified());

  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original);
}

// A value the dialog cannot take is said with the standard message when its
// box is left, and "Appliquer" does not close the dialog on it: the user
// types it again, and what is applied is what the box shows.
TEST_F(EffectDialogsWalk, ValuesTheDialogsCannotTakeAreSaidAndKeepThemOpen) {
  DrawingWindow w("fx-walk-refused");
  EBitmap* image = Import(w, Detailed(60, 40));
  ASSERT_NE(image, nullptr);
  const RasterImage original = image->m_pImage->m_bitmap;

  struct Case {
    const char* box;
    const char* typed;
    std::string said;
  };
  const Case special[] = {
      {"3414", "2000", EnterNumberBetween("0", "1000")},  // emboss depth
      {"3414", "beaucoup", AppText(kStrEnterNumber)},
      {"3419", "-150", EnterNumberBetween("-100", "100")},  // sharpen
      {"3420", "abc", AppText(kStrEnterNumber)},            // noise size
  };
  w.Choose(33139);
  WhenModal<CEffectsSpeciaux>([&](CEffectsSpeciaux* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    QTest::mouseClick(Child<QPushButton>(d, "3415"), Qt::LeftButton);  // "Embossage"
    for (const Case& c : special) {
      ScopedMessageRecorder messages;
      QLineEdit* box = Child<QLineEdit>(d, c.box);
      const QString before = box->text();
      TypeAndLeave(box, c.typed);
      EXPECT_EQ(messages.Count(), 1u) << c.box << " " << c.typed;
      EXPECT_EQ(Said(messages), c.said) << c.box;
      EXPECT_TRUE(box->hasFocus()) << c.box;
      QTest::mouseClick(Child<QPushButton>(d, "1"), Qt::LeftButton);  // "Appliquer"
      EXPECT_TRUE(d->isVisible()) << c.box << " " << c.typed;
      if (!d->isVisible()) return;
      EXPECT_EQ(messages.Count(), 1u) << c.box << ": said once for the one click";
      EXPECT_TRUE(box->hasFocus()) << c.box;
      TypeAndLeave(box, before);
    }
    {
      // The RVX size is read as it is typed: emptied, it is said at once.
      ScopedMessageRecorder messages;
      QLineEdit* size = Child<QLineEdit>(d, "3416");
      size->setFocus();
      size->selectAll();
      QTest::keyClick(size, Qt::Key_Backspace);
      EXPECT_EQ(Said(messages), AppText(kStrEnterNumber));
      QTest::keyClick(size, Qt::Key_6);
      EXPECT_EQ(messages.Count(), 1u);
      EXPECT_EQ(d->Settings().softenSize, 6);
    }
    ScopedMessageRecorder messages;
    TypeAndLeave(Child<QLineEdit>(d, "3414"), "800");
    QTest::mouseClick(Child<QPushButton>(d, "1"), Qt::LeftButton);
    EXPECT_EQ(messages.Count(), 0u);
  });
  w.ClickOnMiddleOf(image);
  RasterImage expected = original;
  imaging::Emboss(expected, 0, 800);
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == expected);
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();

  // Colour adjustment: a gamma that is no number, then 1,5.
  w.Choose(33133);
  WhenModal<CFiltreBitmap>([&](CFiltreBitmap* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    ScopedMessageRecorder messages;
    QLineEdit* gamma = Child<QLineEdit>(d, "3165");
    TypeAndLeave(gamma, "1,5x");
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(Said(messages), AppText(kStrEnterNumber));
    // Enter leaves the box and applies: refused, and said once for it.
    gamma->setFocus();
    QTest::keyClick(gamma, Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_TRUE(d->isVisible());
    if (!d->isVisible()) return;
    EXPECT_EQ(messages.Count(), 2u);
    TypeAndLeave(gamma, "1,5");
    EXPECT_EQ(Child<QSlider>(d, "3160")->value(), 150);
    QTest::mouseClick(Child<QPushButton>(d, "1"), Qt::LeftButton);
  });
  w.ClickOnMiddleOf(image);
  expected = original;
  imaging::GammaCorrect(expected, 150);
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == expected);
}

// Decimals are written as the window's language writes them, and the
// dialogs read whole in both languages.
TEST_F(EffectDialogsWalk, NumbersAreWrittenInTheLanguageOfTheWindow) {
  DrawingWindow w("fx-walk-language");
  EBitmap* image = Import(w, Detailed(60, 40));
  ASSERT_NE(image, nullptr);
  struct Case {
    const char* language;
    const char* colourTitle;
    const char* effectsTitle;
    const char* gamma;
    const char* sharpen;
  };
  const Case cases[] = {{"fr", "Configuration de couleur", "Effets spéciaux", "1,5", "-2,5"},
                        {"en", "Colour settings", "Special effects", "1.5", "-2.5"}};
  for (const Case& c : cases) {
    LanguageForScope language(c.language);
    QString title, gamma, sharpen;
    std::string unreadable;
    w.Choose(33133);
    WhenModal<CFiltreBitmap>([&](CFiltreBitmap* d) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
      title = d->windowTitle();
      unreadable = readable::UnreadableText(d);
      QSlider* slider = Child<QSlider>(d, "3160");
      slider->setFocus();
      for (int i = 0; i < 5; ++i) QTest::keyClick(slider, Qt::Key_PageUp);  // 100 -> 150
      gamma = Child<QLineEdit>(d, "3165")->text();
      QTest::keyClick(d, Qt::Key_Escape);
    });
    w.ClickOnMiddleOf(image);
    EXPECT_EQ(title.toStdString(), c.colourTitle);
    EXPECT_EQ(gamma.toStdString(), c.gamma) << c.language;
    EXPECT_EQ(unreadable, "") << c.language;

    w.Choose(33139);
    WhenModal<CEffectsSpeciaux>([&](CEffectsSpeciaux* d) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
      title = d->windowTitle();
      unreadable = readable::UnreadableText(d);
      QSlider* slider = Child<QSlider>(d, "3418");
      slider->setFocus();
      for (int i = 0; i < 25; ++i) QTest::keyClick(slider, Qt::Key_Left);  // -25 -> -2.5 %
      sharpen = Child<QLineEdit>(d, "3419")->text();
      QTest::keyClick(d, Qt::Key_Escape);
    });
    w.ClickOnMiddleOf(image);
    EXPECT_EQ(title.toStdString(), c.effectsTitle);
    EXPECT_EQ(sharpen.toStdString(), c.sharpen) << c.language;
    EXPECT_EQ(unreadable, "") << c.language;
  }
}

}  // namespace effect_dialogs_walk_gui_test
