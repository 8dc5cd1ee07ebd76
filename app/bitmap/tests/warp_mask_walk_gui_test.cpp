// A sign maker's first weeks with the picture dialogs of the Bitmap menu:
// the perspective warp, the mask filter, the colour separation, the paint
// effect and the transparent colours of the image export, each opened from
// the main window on an imported picture, in French and in English.
#include <gtest/gtest.h>

#include <algorithm>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLineEdit>
#include <QKeyEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QtTest/QTest>

#include "app/bitmap/bitmap_perspective_dialog.h"
#include "app/bitmap/color_separation_dialog.h"
#include "app/bitmap/histogram_commands.h"
#include "app/bitmap/histogram_dialogs.h"
#include "app/bitmap/raster_effect_dialogs.h"
#include "app/shell/command_router.h"
#include "app/shell/progress_dialog.h"
#include "app/testing/editing_window.h"
#include "app/testing/gui_support.h"
#include "app/testing/typing.h"
#include "formats/widgets/format_dialogs.h"
#include "platform/imaging/image_codec.h"
#include "platform/profile.h"
#include "platform/tests/readable_window.h"
#include "raster/bitmap.h"
#include "raster/picture.h"

namespace warp_mask_walk_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kPerspective = 33275;
constexpr CommandId kColorSeparation = 33295;
constexpr CommandId kPaintEffect = 33220;
constexpr CommandId kSelectAll = 33090;
constexpr CommandId kExport = 33027;

// Left half orange, right half blue.
RasterImage TwoColours(int w, int h) {
  RasterImage img;
  img.SetResolution(20, 20);
  img.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, x < w / 2 ? RGB(230, 120, 20) : RGB(20, 60, 200));
  return img;
}

std::vector<EBitmap*> Images(SDoc& doc) {
  std::vector<EBitmap*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsBitmap()) out.push_back(static_cast<EBitmap*>(e));
  return out;
}

// The picture opened from a PNG file into the window, selected.
EBitmap* OpenPicture(EditingWindow& d, const RasterImage& picture) {
  const auto png = d.box.dir / "picture.png";
  EXPECT_EQ(imaging::SaveImage(png, picture, imaging::ImageFormat::Png), imaging::CodecError::None);
  EXPECT_EQ(d.app.OpenDocumentFile(png), nullptr);
  if (Images(*d.doc).size() != 1u) return nullptr;
  d.Choose(kSelectAll);
  return Images(*d.doc).front();
}

void ClickOn(EditingWindow& d, SElem* e) {
  CRect b;
  e->GetBounds(&b, 0);
  const CPoint p = d.view->View().DocToDev((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  QTest::mouseClick(d.view, Qt::LeftButton, Qt::NoModifier, QPoint(p.x, p.y));
  QApplication::processEvents();
}

}  // namespace

// Every text of the five dialogs shows whole, in both languages.
TEST(WarpMaskWalk, TheDialogsShowTheirTextsWhole) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    EditingWindow d(language[0] == 'f' ? "walk_texts_fr" : "walk_texts_en");
    LanguageForScope inLanguage(language);
    EBitmap* image = OpenPicture(d, TwoColours(60, 40));
    ASSERT_NE(image, nullptr);

    std::string perspective = "not opened", separation = "not opened", mask = "not opened", maskOptions = "not opened",
                paint = "not opened";
    WhenModal<CDlgBmpPerspective>([&](CDlgBmpPerspective* dlg) {
      perspective = readable::UnreadableText(dlg);
      dlg->QuitButton()->click();
    });
    d.Choose(kPerspective);
    WhenModal<CDlgColorSepare>([&](CDlgColorSepare* dlg) {
      separation = readable::UnreadableText(dlg);
      dlg->CancelButton()->click();
    });
    d.Choose(kColorSeparation);
    WhenModal<CDlgMaskEffect>([&](CDlgMaskEffect* dlg) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
      mask = readable::UnreadableText(dlg);
      dlg->findChild<QPushButton*>("3572")->click();
      maskOptions = readable::UnreadableText(dlg);
      dlg->reject();
    });
    EXPECT_TRUE(Router().Execute(kCmdMaskFilter));
    d.Choose(kPaintEffect);
    WhenModal<CDlgOilyField>([&](CDlgOilyField* dlg) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(dlg));
      paint = readable::UnreadableText(dlg);
      dlg->reject();
    });
    ClickOn(d, image);
    // File > Exporter as a PNG with transparency asks for the transparent
    // colours.
    std::string transparent = "not opened";
    WhenModal<QFileDialog>([&](QFileDialog* fd) {
      WhenModal<CExportImage>([&](CExportImage* options) {
        WhenModal<CDlgChoixTransparent>([&](CDlgChoixTransparent* t) {
          transparent = readable::UnreadableText(t);
          t->reject();
        });
        options->BitsButton(5)->click();
        options->accept();
      });
      auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString((d.box.dir / "sign.png").string()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    d.Choose(kExport);
    EXPECT_EQ(perspective, "");
    EXPECT_EQ(separation, "");
    EXPECT_EQ(mask, "");
    EXPECT_EQ(maskOptions, "");
    EXPECT_EQ(paint, "");
    EXPECT_EQ(transparent, "");
  }
}

// The warp of a large picture: the progress window takes the window's
// events in now and then, not at each of the picture's pixels, which held
// the program for minutes on a photograph; its Cancel still stops the warp,
// with the picture untouched and no undo step.
TEST(WarpMaskWalk, TheWarpOfALargePictureIsQuickAndCanBeCancelled) {
  EditingWindow d("walk_large_warp");
  EBitmap* image = OpenPicture(d, TwoColours(900, 600));
  ASSERT_NE(image, nullptr);
  const RasterImage original = image->m_pImage->m_bitmap;
  const auto before = d.doc->StoreToBytes();
  const int step = d.doc->m_undoStep;
  auto dragTopRight = [](CDlgBmpPerspective* dlg) {
    const QRect r = dlg->PreviewRect();
    QTest::mousePress(dlg, Qt::LeftButton, Qt::NoModifier, dlg->CornerOnScreen(1));
    QTest::mouseMove(dlg, r.center());
    QTest::mouseRelease(dlg, Qt::LeftButton, Qt::NoModifier, r.center());
  };

  // Cancel in the progress window as soon as it takes events in.
  bool cancelled = false;
  WhenModal<CDlgBmpPerspective>([&](CDlgBmpPerspective* dlg) {
    dragTopRight(dlg);
    QTimer::singleShot(0, [&] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* progress = dynamic_cast<CProgressDlg*>(w); progress && progress->isVisible()) {
          QTest::keyClick(progress, Qt::Key_Escape);
          cancelled = true;
        }
    });
    dlg->ApplyButton()->click();
  });
  d.Choose(kPerspective);
  EXPECT_TRUE(cancelled);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_EQ(d.doc->m_undoStep, step);
  EXPECT_FALSE(Images(*d.doc).front()->m_hasClipMask);

  // Applied: a timer of no delay counts the passes of the event loop.
  int passes = 0;
  QTimer counter;
  counter.setInterval(0);
  QObject::connect(&counter, &QTimer::timeout, [&] { ++passes; });
  WhenModal<CDlgBmpPerspective>([&](CDlgBmpPerspective* dlg) {
    dragTopRight(dlg);
    counter.start();
    dlg->ApplyButton()->click();
    counter.stop();
  });
  d.Choose(kPerspective);
  image = Images(*d.doc).front();
  EXPECT_TRUE(image->m_hasClipMask);
  EXPECT_FALSE(image->m_pImage->m_bitmap == original);
  // Two looks a row (its step and its first pixel) and one every few
  // thousand pixels: some 1300 for 600 rows of 900 pixels, where one a
  // pixel made 540000.
  EXPECT_GT(passes, 0);
  EXPECT_LT(passes, 5000);
  EXPECT_GE(d.doc->GetUndoMenuText().Find("Perspective"), 0);
}

// The warp of a tall picture steps at each of its thousands of rows: the
// progress window takes the events in every 20 ms or so, not at each row,
// shows the bar further on at each take, and an Escape pressed while the
// warp runs waits for the next take and stops it there, with the picture
// untouched and no undo step.
TEST(WarpMaskWalk, TheWarpOfATallPictureTakesTheEventsInNowAndThen) {
  EditingWindow d("walk_tall_warp");
  EBitmap* image = OpenPicture(d, TwoColours(40, 40000));
  ASSERT_NE(image, nullptr);
  const auto before = d.doc->StoreToBytes();
  const int step = d.doc->m_undoStep;
  auto dragTopRight = [](CDlgBmpPerspective* dlg) {
    const QRect r = dlg->PreviewRect();
    QTest::mousePress(dlg, Qt::LeftButton, Qt::NoModifier, dlg->CornerOnScreen(1));
    QTest::mouseMove(dlg, r.center());
    QTest::mouseRelease(dlg, Qt::LeftButton, Qt::NoModifier, r.center());
  };
  auto progressWindow = []() -> CProgressDlg* {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* progress = dynamic_cast<CProgressDlg*>(w); progress && progress->isVisible()) return progress;
    return nullptr;
  };
  struct Run {
    int passes = 0;
    std::vector<int> bar;  // the bar's position at each take
    qint64 ms = 0;
  };
  // A timer of no delay counts the passes of the event loop; escapeAt > 0
  // posts an Escape to the progress window at that pass.
  auto warp = [&](int escapeAt) {
    Run run;
    QTimer counter;
    counter.setInterval(0);
    QObject::connect(&counter, &QTimer::timeout, [&] {
      ++run.passes;
      CProgressDlg* progress = progressWindow();
      if (!progress) return;
      if (auto* bar = progress->findChild<QProgressBar*>()) run.bar.push_back(bar->value());
      if (run.passes == escapeAt) {
        QApplication::postEvent(progress, new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier));
        QApplication::postEvent(progress, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Escape, Qt::NoModifier));
      }
    });
    WhenModal<CDlgBmpPerspective>([&](CDlgBmpPerspective* dlg) {
      dragTopRight(dlg);
      QElapsedTimer clock;
      clock.start();
      counter.start();
      dlg->ApplyButton()->click();
      counter.stop();
      run.ms = clock.elapsed();
    });
    d.Choose(kPerspective);
    return run;
  };

  const Run escaped = warp(3);
  EXPECT_GE(escaped.passes, 3);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_EQ(d.doc->m_undoStep, step);

  const Run run = warp(0);
  image = Images(*d.doc).front();
  EXPECT_TRUE(image->m_hasClipMask);
  EXPECT_GE(d.doc->GetUndoMenuText().Find("Perspective"), 0);
  // One take when the window comes, then one each 20 ms, where two takes at
  // each row made 80000.
  EXPECT_LE(run.passes, run.ms / 20 + 10) << run.ms << " ms";
  // The bar moves on from take to take (given time for a few takes).
  ASSERT_FALSE(run.bar.empty());
  EXPECT_TRUE(std::is_sorted(run.bar.begin(), run.bar.end()));
  if (run.ms >= 60) {
    EXPECT_GE(run.bar.size(), 3u) << run.ms << " ms";
    EXPECT_GT(run.bar.back(), run.bar.front());
  }
}

// Colour separation into inks from the main window: each plane is named
// after the picture's file (not its whole path) and the plane's ink, in the
// window's language, holds the ink of each half of the picture, and one
// Ctrl+Z takes the planes of both selected pictures away.
TEST(WarpMaskWalk, SeparatedPlanesAreNamedAfterThePictureFile) {
  struct Case {
    const char* language;
    const char* names[3];
  } cases[] = {{"fr", {"Cyan", "Magenta", "Jaune"}}, {"en", {"Cyan", "Magenta", "Yellow"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    EditingWindow d(c.language[0] == 'f' ? "walk_separation_fr" : "walk_separation_en");
    LanguageForScope inLanguage(c.language);
    EBitmap* image = OpenPicture(d, TwoColours(60, 40));
    ASSERT_NE(image, nullptr);
    // A second picture: the first copied and pasted.
    d.Key(Qt::Key_C, Qt::ControlModifier);
    d.Key(Qt::Key_V, Qt::ControlModifier);
    d.Choose(kSelectAll);
    ASSERT_EQ(Images(*d.doc).size(), 2u);
    const auto before = d.doc->StoreToBytes();
    WriteProfileInt("Preference", "ColorSpace", 0);
    WriteProfileInt("Preference", "KeepColor", 0);
    WhenModal<CDlgColorSepare>([&](CDlgColorSepare* dlg) {
      dlg->ModelButton(1)->click();  // CMJ
      dlg->AcceptButton()->click();
    });
    d.Choose(kColorSeparation);
    const auto images = Images(*d.doc);
    ASSERT_EQ(images.size(), 2u + 2u * 3u);
    // Without colour an ink plane is grey, darker where there is more ink:
    // the orange half (230, 120, 20) and the blue half (20, 60, 200).
    const int left[3] = {230, 120, 20}, right[3] = {20, 60, 200};
    for (std::size_t i = 2; i < images.size(); ++i) {
      const int p = static_cast<int>((i - 2) % 3);
      SCOPED_TRACE(p);
      EXPECT_EQ(images[i]->m_pImage->m_title, CString("picture.png -- ") + c.names[p]);
      const RasterImage& plane = images[i]->m_pImage->m_bitmap;
      EXPECT_EQ(plane.GetPixelColor(2, 2), RGB(left[p], left[p], left[p]));
      EXPECT_EQ(plane.GetPixelColor(57, 2), RGB(right[p], right[p], right[p]));
    }
    d.frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(d.frame));
    d.view->setFocus();
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
  }
}

// "Aperçu" and "Avec couleur" are check boxes that look like buttons: after
// a click on one of them, Enter still presses the window's default button
// ("Appliquer", "Accepter", "OK") and does not switch the box again.
TEST(WarpMaskWalk, EnterPressesTheDefaultButtonAfterAClickOnAButtonLikeBox) {
  EditingWindow d("walk_enter");
  EBitmap* image = OpenPicture(d, TwoColours(60, 40));
  ASSERT_NE(image, nullptr);
  const RasterImage original = image->m_pImage->m_bitmap;

  bool previewOff = false, stillOpen = true;
  WhenModal<CDlgBmpPerspective>([&](CDlgBmpPerspective* dlg) {
    const QRect r = dlg->PreviewRect();
    QTest::mousePress(dlg, Qt::LeftButton, Qt::NoModifier, dlg->CornerOnScreen(2));
    QTest::mouseMove(dlg, r.center());
    QTest::mouseRelease(dlg, Qt::LeftButton, Qt::NoModifier, r.center());
    QTest::mouseClick(dlg->PreviewButton(), Qt::LeftButton);
    previewOff = !dlg->PreviewOn();
    ReturnAfterClickOn(dlg->PreviewButton());
    stillOpen = dlg->isVisible();
    if (stillOpen) dlg->QuitButton()->click();
  });
  d.Choose(kPerspective);
  EXPECT_TRUE(previewOff);
  EXPECT_FALSE(stillOpen);
  image = Images(*d.doc).front();
  EXPECT_TRUE(image->m_hasClipMask);
  EXPECT_FALSE(image->m_pImage->m_bitmap == original);

  WriteProfileInt("Preference", "ColorSpace", 0);
  WriteProfileInt("Preference", "KeepColor", 0);
  bool keep = false;
  stillOpen = true;
  WhenModal<CDlgColorSepare>([&](CDlgColorSepare* dlg) {
    QTest::mouseClick(dlg->KeepColorButton(), Qt::LeftButton);
    keep = dlg->KeepColorButton()->isChecked();
    ReturnAfterClickOn(dlg->KeepColorButton());
    stillOpen = dlg->isVisible();
    if (stillOpen) dlg->CancelButton()->click();
  });
  d.Choose(kColorSeparation);
  EXPECT_TRUE(keep);
  EXPECT_FALSE(stillOpen);
  EXPECT_EQ(Images(*d.doc).size(), 4u);
  EXPECT_EQ(GetProfileInt("Preference", "KeepColor", -1), 1);

  const auto out = d.box.dir / "sign.png";
  stillOpen = true;
  previewOff = false;
  WhenModal<QFileDialog>([&](QFileDialog* fd) {
    WhenModal<CExportImage>([&](CExportImage* options) {
      WhenModal<CDlgChoixTransparent>([&](CDlgChoixTransparent* t) {
        QTest::mouseClick(t->PreviewButton(), Qt::LeftButton);
        previewOff = !t->PreviewOn();
        ReturnAfterClickOn(t->PreviewButton());
        stillOpen = t->isVisible();
        if (stillOpen) t->reject();
      });
      options->BitsButton(5)->click();
      options->accept();
    });
    auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    edit->setText(QString::fromStdString(out.string()));
    QTest::keyClick(edit, Qt::Key_Return);
  });
  d.Choose(kExport);
  EXPECT_TRUE(previewOff);
  EXPECT_FALSE(stillOpen);
  EXPECT_TRUE(std::filesystem::exists(out));
}

}  // namespace warp_mask_walk_gui_test
