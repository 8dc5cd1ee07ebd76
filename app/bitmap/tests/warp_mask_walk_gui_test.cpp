// A sign maker's first weeks with the picture dialogs of the Bitmap menu:
// the perspective warp, the mask filter, the colour separation, the paint
// effect and the transparent colours of the image export, each opened from
// the main window on an imported picture, in French and in English.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest/QTest>

#include "app/bitmap/bitmap_perspective_dialog.h"
#include "app/bitmap/color_separation_dialog.h"
#include "app/bitmap/histogram_commands.h"
#include "app/bitmap/histogram_dialogs.h"
#include "app/bitmap/raster_effect_dialogs.h"
#include "app/shell/command_router.h"
#include "app/testing/editing_window.h"
#include "app/testing/gui_support.h"
#include "formats/widgets/format_dialogs.h"
#include "platform/imaging/image_codec.h"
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

}  // namespace warp_mask_walk_gui_test
