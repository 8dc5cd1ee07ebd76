// Word effects from the main window: a Bitmap-menu distortion on the
// selected image through its dialog, Ctrl+Z, save and reopen; the colour
// modes of the picture tools on a click; the colour count asked before a
// colour picture is traced whole; punch-hole removal and the photo mosaic.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QtTest/QTest>
#include <chrono>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "app/testing/typing.h"
#include "app/shell/command_router.h"
#include "app/bitmap/kit_effect_dialog.h"
#include "app/bitmap/kit_picture_dialogs.h"
#include "app/shell/texts.h"
#include "app/testing/drawing_window.h"
#include "app/testing/gui_support.h"
#include "path/path.h"
#include "platform/imaging/image_codec.h"
#include "platform/imaging/kit_distortions.h"
#include "platform/imaging/kit_effects.h"
#include "platform/profile.h"
#include "raster/bitmap.h"
#include "raster/dialogs/effect_preview.h"
#include "raster/tools/tool_effects_bmp.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "raster/widgets/image_place.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace kit_effects_gui_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

// Four bands of colour, left to right.
RasterImage Bands(int w, int h) {
  const COLORREF colours[] = {RGB(200, 120, 40), RGB(30, 90, 160), RGB(240, 240, 20), RGB(90, 10, 90)};
  RasterImage img;
  img.SetResolution(100, 100);
  img.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, colours[x * 4 / w]);
  return img;
}

EBitmap* OnlyImage(SDoc& doc) {
  EBitmap* found = nullptr;
  int n = 0;
  for (SElem* e : doc.m_elements)
    if (e->IsBitmap() && !e->m_erased) {
      found = static_cast<EBitmap*>(e);
      ++n;
    }
  EXPECT_EQ(n, 1);
  return found;
}

EBitmap* Import(DrawingWindow& w, const RasterImage& picture) {
  const auto file = w.box.dir / "bands.png";
  EXPECT_EQ(imaging::SaveImage(file, picture, imaging::ImageFormat::Png), imaging::CodecError::None);
  CString error;
  EXPECT_NE(ImportImageFile(*w.doc, file, &error), nullptr);
  return OnlyImage(*w.doc);
}


// Answers the next word dialog: the values typed into the boxes, then OK or
// Cancel. *seen receives the preview as rendered.
void Answer(std::vector<std::pair<int, int>> typed, bool ok, RasterImage* seen = nullptr,
            kit::Effect* effect = nullptr) {
  WhenModal<CKitEffectDialog>([=](CKitEffectDialog* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    for (auto [offset, value] : typed) {
      QSpinBox* box = d->Box(offset);
      EXPECT_NE(box, nullptr) << offset;
      if (!box) continue;
      box->selectAll();
      QTest::keyClicks(box, QString::number(value));
      EXPECT_EQ(box->value(), value);
    }
    if (seen) *seen = d->Preview();
    if (effect) *effect = d->Description().effect;
    d->findChild<QPushButton*>(ok ? "1" : "2")->click();
  });
}

}  // namespace

// The picture tools stay current from one window to the next, as the
// program keeps its tool: each test leaves the selection tool current and
// the colour picker on its own colour, so that a click in the next test's
// window is the selection's, not a picture tool's waiting on its dialog.
class KitEffectsWindow : public ::testing::Test {
 protected:
  void TearDown() override {
    SetCurrentTool(nullptr, nullptr, kToolSel, FALSE);
    TakeColBmpTool().m_wholeImage = 0;
  }
};

TEST_F(KitEffectsWindow, MosaicFromTheBitmapMenuUndoesAndIsSaved) {
  DrawingWindow w("kit-effects");
  EBitmap* image = Import(w, Bands(40, 30));
  const RasterImage original = image->m_pImage->m_bitmap;
  if (!w.doc->GetSelectedBitmap()) w.ClickOnMiddleOf(image);
  ASSERT_EQ(w.doc->GetSelectedBitmap(), image);

  // Cancel: nothing changes, nothing to undo.
  Answer({{12, 6}}, false);
  w.Choose(33442);
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original);

  // Mosaic of 6: the squares straddling band edges mix two colours.
  RasterImage preview;
  Answer({{12, 6}}, true, &preview);
  w.Choose(33442);
  RasterImage expected = original;
  ASSERT_TRUE(imaging::Mosaic(expected, 6));
  image = OnlyImage(*w.doc);
  EXPECT_TRUE(image->m_pImage->m_bitmap == expected);
  EXPECT_FALSE(expected == original);
  EXPECT_TRUE(preview == expected);  // small pictures are previewed whole
  EXPECT_TRUE(w.doc->IsModified());

  // Ctrl+Z: the picture as it was.
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original);

  // Swirl about the centre it opens with, then saved and reopened.
  image = OnlyImage(*w.doc);
  if (!w.doc->GetSelectedBitmap()) w.ClickOnMiddleOf(image);
  Answer({{12, 200}}, true);
  w.Choose(33430);
  expected = original;
  ASSERT_TRUE(imaging::Swirl(expected, 200, 20, 15));
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == expected);

  w.SaveAndReopen("kit.ovn");
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == expected);
}

TEST_F(KitEffectsWindow, MenuEffectWithoutSelectedImageSaysSo) {
  DrawingWindow w("kit-effects-none");
  QString said;
  QTimer answer;
  QObject::connect(&answer, &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      said = box->text();
      box->accept();
    }
  });
  answer.start(5);
  w.Choose(33431);
  answer.stop();
  EXPECT_FALSE(said.isEmpty());
  EXPECT_EQ(said.toStdString(), AppText(2557));
}

TEST_F(KitEffectsWindow, ColourModesOfThePictureTools) {
  DrawingWindow w("kit-effects-tools");
  EBitmap* image = Import(w, Bands(40, 30));
  RasterImage expected = image->m_pImage->m_bitmap;

  // Posterise, 2 levels a channel.
  w.Choose(33129);
  EXPECT_EQ(GetCurrentToolId(), kToolTransBmp);
  EXPECT_TRUE(Router().Update(33129).checked);
  kit::Effect shown{};
  Answer({{12, 2}}, true, nullptr, &shown);
  w.ClickOnMiddleOf(image);
  EXPECT_EQ(shown, kit::Effect::Posterize);
  ASSERT_TRUE(imaging::Posterize(expected, 2));
  image = OnlyImage(*w.doc);
  EXPECT_TRUE(image->m_pImage->m_bitmap == expected);

  // Tint cancelled: nothing changes.
  w.Choose(33130);
  EXPECT_EQ(GetCurrentToolId(), kToolModifColorBmp);
  Answer({{12, 120}}, false);
  w.ClickOnMiddleOf(image);
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == expected);
  // Then accepted, and undone.
  Answer({{12, 120}}, true);
  w.ClickOnMiddleOf(image);
  RasterImage tinted = expected;
  ASSERT_TRUE(imaging::Tint(tinted, 120));
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == tinted);
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  image = OnlyImage(*w.doc);
  EXPECT_TRUE(image->m_pImage->m_bitmap == expected);

  // Intensity detection on an 8-bit picture: 24 bits even when cancelled.
  ASSERT_EQ(image->SetColorResolution(8, 0) != 0 || image->m_pImage->m_bitmap.BitsPerPixel() == 8, true);
  ASSERT_EQ(image->m_pImage->m_bitmap.BitsPerPixel(), 8);
  w.Choose(33132);
  Answer({}, false);
  w.ClickOnMiddleOf(image);
  image = OnlyImage(*w.doc);
  EXPECT_EQ(image->m_pImage->m_bitmap.BitsPerPixel(), 24);
  Answer({{12, 100}, {16, 255}, {20, 0}}, true);
  w.ClickOnMiddleOf(image);
  image = OnlyImage(*w.doc);
  std::set<COLORREF> colours;
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 40; ++x) colours.insert(image->m_pImage->m_bitmap.GetPixelColor(x, y));
  EXPECT_EQ(colours, (std::set<COLORREF>{RGB(0, 0, 0), RGB(255, 255, 255)}));

  // Colour resolution down to 4 bits.
  w.Choose(33120);
  EXPECT_EQ(GetCurrentToolId(), kToolTransBmp);
  Answer({{12, 4}, {20, 0}}, true);
  w.ClickOnMiddleOf(image);
  EXPECT_EQ(OnlyImage(*w.doc)->m_pImage->m_bitmap.BitsPerPixel(), 4);
}

// The picture tool's colour resolution answered with a depth the picture
// cannot take (2, 3, 12 or 16 bits a pixel): the picture stays as it was,
// Edit > Undo offers what it offered before, and a saved drawing is not
// marked changed.
TEST_F(KitEffectsWindow, ARefusedColourResolutionLeavesNoUndoStepAndNoChange) {
  DrawingWindow w("kit-effects-refused");
  EBitmap* image = Import(w, Bands(40, 30));
  w.doc->SetModified(FALSE);
  const int step = w.doc->m_undoStep;
  const CString undo = w.doc->GetUndoMenuText();
  const auto before = w.doc->StoreToBytes();
  w.Choose(33120);
  ASSERT_EQ(GetCurrentToolId(), kToolTransBmp);
  for (int bits : {16, 2, 3, 12}) {
    Answer({{12, bits}, {20, 0}}, true);
    w.ClickOnMiddleOf(image);
    image = OnlyImage(*w.doc);
    EXPECT_EQ(image->m_pImage->m_bitmap.BitsPerPixel(), 24) << bits;
    EXPECT_TRUE(w.doc->StoreToBytes() == before) << bits;
    EXPECT_EQ(w.doc->m_undoStep, step) << bits;
    EXPECT_EQ(w.doc->GetUndoMenuText(), undo) << bits;
    EXPECT_FALSE(w.doc->IsModified()) << bits;
  }
  // A depth it takes is still one step, and changes the drawing.
  Answer({{12, 8}, {20, 0}}, true);
  w.ClickOnMiddleOf(image);
  EXPECT_EQ(OnlyImage(*w.doc)->m_pImage->m_bitmap.BitsPerPixel(), 8);
  EXPECT_EQ(w.doc->m_undoStep, step + 1);
  EXPECT_TRUE(w.doc->IsModified());
}

// "Résolution de couleur" down to 256 colours on a camera-size photograph
// of many colours: the window answers again within seconds, where the
// median cut used to look for the widest box among all the colours at
// every cut and held it for a minute. Ctrl+Z gives the true-colour picture
// back.
TEST_F(KitEffectsWindow, ColourResolutionOfACameraPicture) {
  DrawingWindow w("kit-effects-camera");
  RasterImage photo;
  photo.SetResolution(300, 300);
  photo.Create(4000, 3000, 24);
  std::mt19937 random(4);
  for (int y = 0; y < 3000; ++y) {
    BYTE* row = photo.ScanLine(y);
    for (int x = 0; x < 4000; ++x) {
      const unsigned grain = random();
      row[3 * x] = static_cast<BYTE>(x / 16 + (grain & 31));
      row[3 * x + 1] = static_cast<BYTE>(y / 12 + (grain >> 5 & 31));
      row[3 * x + 2] = static_cast<BYTE>(100 + (grain >> 10 & 63));
    }
  }
  const auto file = w.box.dir / "camera.bmp";
  ASSERT_EQ(imaging::SaveImage(file, photo, imaging::ImageFormat::Bmp), imaging::CodecError::None);
  CString error;
  ASSERT_NE(ImportImageFile(*w.doc, file, &error), nullptr);
  EBitmap* image = OnlyImage(*w.doc);
  const RasterImage original = image->m_pImage->m_bitmap;

  w.Choose(33120);
  EXPECT_EQ(GetCurrentToolId(), kToolTransBmp);
  Answer({{12, 8}, {20, 256}}, true);
  const auto start = std::chrono::steady_clock::now();
  w.ClickOnMiddleOf(image);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(40));  // a minute before
  RasterImage expected = original;
  ASSERT_TRUE(imaging::ChangeBitsPerPixel(expected, 8, 256));
  image = OnlyImage(*w.doc);
  EXPECT_EQ(image->m_pImage->m_bitmap.BitsPerPixel(), 8);
  EXPECT_TRUE(image->m_pImage->m_bitmap == expected);
  EXPECT_TRUE(w.doc->IsModified());
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original);
}

TEST_F(KitEffectsWindow, ColourPictureIsTracedAfterTheColourCount) {
  DrawingWindow w("kit-effects-trace");
  // Two slightly different shades on each side: four colours, two once
  // reduced.
  RasterImage picture;
  picture.SetResolution(10, 10);
  picture.Create(40, 40, 24);
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x)
      picture.SetPixelColor(x, y, x < 20 ? (y % 2 ? RGB(250, 0, 0) : RGB(240, 10, 0))
                                         : (y % 2 ? RGB(0, 0, 250) : RGB(0, 10, 240)));
  EBitmap* image = Import(w, picture);
  SToolTakeColBmp& tool = TakeColBmpTool();
  SetCurrentTool(&w.view->View(), nullptr, kToolColBmp, TRUE);
  tool.m_wholeImage = 1;
  kit::Effect asked{};
  Answer({{12, 2}}, true, nullptr, &asked);
  w.ClickOnMiddleOf(image);
  tool.m_wholeImage = 0;
  EXPECT_EQ(asked, kit::Effect::ColourReduction);
  std::vector<EPath*> paths;
  for (SElem* e : w.doc->m_elements)
    if (!e->m_erased && e->IsPath()) paths.push_back(static_cast<EPath*>(e));
  ASSERT_GE(paths.size(), 2u);
  std::set<COLORREF> fills;
  for (EPath* p : paths) fills.insert(p->GetBrushColor());
  // The shades are gone: one red and one blue fill, each the mean of its side.
  EXPECT_TRUE(fills.count(RGB(245, 5, 0))) << fills.size();
  EXPECT_TRUE(fills.count(RGB(0, 5, 245))) << fills.size();
  EXPECT_FALSE(fills.count(RGB(250, 0, 0)));
}

namespace {

// Squares of 5 px in two colours, bands of a third colour every 8 rows: a
// picture that changes under every distortion.
RasterImage Checks(int w, int h) {
  RasterImage img;
  img.SetResolution(100, 100);
  img.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      img.SetPixelColor(x, y, y % 8 == 0 ? RGB(250, 200, 0) : ((x / 5 + y / 5) % 2 ? RGB(20, 40, 160) : RGB(230, 230, 230)));
  return img;
}

}  // namespace

// Each distortion from the Bitmap menu: Cancel changes nothing; OK gives
// the pixels of the operation with the typed words and the opening centre
// (the middle of the 40 x 30 picture), as one step that Ctrl+Z takes back.
TEST_F(KitEffectsWindow, DistortionsFromTheBitmapMenu) {
  DrawingWindow w("kit-distortions");
  EBitmap* image = Import(w, Checks(40, 30));
  const RasterImage original = image->m_pImage->m_bitmap;
  struct Case {
    CommandId command;
    std::vector<std::pair<int, int>> typed;
    bool (*direct)(RasterImage&);
  } cases[] = {
      {33427, {{12, 1}}, [](RasterImage& i) { return imaging::Polar(i, 1); }},
      {33428, {{12, 30}, {16, 9}}, [](RasterImage& i) { return imaging::ZoomWave(i, 30, 9, 20, 15); }},
      {33429, {{12, 4}, {16, 12}, {20, 90}}, [](RasterImage& i) { return imaging::RadialWave(i, 4, 12, 90, 20, 15); }},
      {33432, {{12, 5}, {16, 0}}, [](RasterImage& i) { return imaging::WaveShear(i, 5, 0); }},
      {33437, {{12, 60}}, [](RasterImage& i) { return imaging::Bending(i, 60, 20); }},
      {33425,
       {{12, 6}, {16, -3}, {24, 10}},
       [](RasterImage& i) { return imaging::FreeHandWave(i, 6, -3, 100, 10, 0); }},
  };
  for (const Case& c : cases) {
    if (!w.doc->GetSelectedBitmap()) w.ClickOnMiddleOf(OnlyImage(*w.doc));
    ASSERT_NE(w.doc->GetSelectedBitmap(), nullptr) << c.command;
    Answer(c.typed, false);
    w.Choose(c.command);
    EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original) << c.command;

    kit::Effect shown{};
    Answer(c.typed, true, nullptr, &shown);
    w.Choose(c.command);
    EXPECT_EQ(shown, kit::FindCommand(c.command)->effect) << c.command;
    RasterImage expected = original;
    ASSERT_TRUE(c.direct(expected)) << c.command;
    EXPECT_FALSE(expected == original) << c.command;
    EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == expected) << c.command;

    QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
    QApplication::processEvents();
    EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original) << c.command;
  }
}

namespace {

// A scanned page of 2 x 3 inches at 100 dpi: rows of text-like strokes and,
// with holes, three black discs of 15 pixels (0.15 inch) down the left
// margin.
RasterImage ScannedPage(bool holes) {
  RasterImage img;
  img.SetResolution(100, 100);
  img.Create(200, 300, 24);
  img.Fill(RGB(255, 255, 255));
  auto box = [&](int x0, int y0, int x1, int y1) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) img.SetPixelColor(x, y, RGB(0, 0, 0));
  };
  for (int line = 0; line < 9; ++line)
    for (int letter = 0; letter < 9; ++letter) {
      const int x = 80 + letter * 12, y = 30 + line * 28;
      box(x, y, x + 2, y + 14);
      if (letter % 3 == 0) box(x, y + 12, x + 8, y + 14);
    }
  box(15, 20, 17, 34);  // a stroke in the margin, not a hole
  if (holes)
    for (int k = 0; k < 3; ++k)
      for (int y = -7; y <= 7; ++y)
        for (int x = -7; x <= 7; ++x)
          if (x * x + y * y <= 49) img.SetPixelColor(30 + x, 70 + 80 * k + y, RGB(0, 0, 0));
  return img;
}

// Answers the next punch dialog: the side chosen from its list (0 keeps it),
// the numbers typed, then OK or Cancel. *found receives what it says it
// found, *preview its preview.
void AnswerPunch(int side, std::vector<std::pair<int, int>> typed, bool ok, QString* found = nullptr,
                 RasterImage* preview = nullptr) {
  WhenModal<CPunchDialog>([=](CPunchDialog* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    if (side) {
      QComboBox* list = d->Choice(44);
      EXPECT_NE(list, nullptr);
      if (list) list->setCurrentIndex(side - 1);
    }
    for (auto [offset, value] : typed) {
      QSpinBox* box = d->Box(offset);
      EXPECT_NE(box, nullptr) << offset;
      if (!box) continue;
      box->selectAll();
      QTest::keyClicks(box, QString::number(value));
    }
    if (found) *found = d->Found()->text();
    if (preview) *preview = d->Preview();
    d->findChild<QPushButton*>(ok ? "1" : "2")->click();
  });
}

}  // namespace

// Punch from the Bitmap menu: the holes of the left margin are cleared and
// the text kept; settings that do not fit the page change nothing.
TEST_F(KitEffectsWindow, PunchClearsTheHolesOfAScannedPage) {
  DrawingWindow w("kit-punch");
  EBitmap* image = Import(w, ScannedPage(true));
  const RasterImage original = image->m_pImage->m_bitmap;
  const RasterImage clean = ScannedPage(false);
  if (!w.doc->GetSelectedBitmap()) w.ClickOnMiddleOf(image);
  ASSERT_EQ(w.doc->GetSelectedBitmap(), image);
  const int steps = w.doc->m_undoStep;

  // Cancel; then holes looked for on the right, and at most two: nothing
  // changes and nothing is to undo.
  QString found;
  AnswerPunch(0, {}, false);
  w.Choose(33435);
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original);
  struct Miss {
    int side;
    std::vector<std::pair<int, int>> typed;
    size_t count;
  } misses[] = {{2, {}, 0}, {1, {{24, 2}}, 3}, {1, {{20, 4}, {24, 6}}, 3}, {1, {{36, 1}, {40, 1}}, 0}};
  for (const Miss& m : misses) {
    AnswerPunch(m.side, m.typed, true, &found);
    w.Choose(33435);
    EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original) << m.side;
    EXPECT_EQ(found.toStdString(), QString::fromStdString(AppText(2164068)).arg(m.count).toStdString());
    EXPECT_EQ(w.doc->m_undoStep, steps);
  }

  // The default settings on the left: the three holes go, the rest stays.
  RasterImage preview;
  AnswerPunch(1, {{24, 3}}, true, &found, &preview);
  w.Choose(33435);
  EXPECT_EQ(found.toStdString(), QString::fromStdString(AppText(2164067)).arg(3).toStdString());
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == clean);
  RasterImage small;
  ASSERT_TRUE(effects::MakeReducedCopy(clean, 200, small) || (small = clean, true));
  EXPECT_TRUE(preview == small);
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  EXPECT_TRUE(w.doc->IsModified());

  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original);
}

namespace {

struct PictureFolder {
  std::filesystem::path dir;
  PictureFolder(const std::filesystem::path& at, std::vector<std::pair<const char*, COLORREF>> pictures) : dir(at) {
    std::filesystem::create_directories(dir);
    for (auto [name, colour] : pictures) {
      RasterImage img;
      img.Create(6, 6, 24);
      img.Fill(colour);
      EXPECT_EQ(imaging::SaveImage(dir / name, img, imaging::ImageFormat::Png), imaging::CodecError::None);
    }
  }
};

// Answers every message box while it lives, keeping the last text.
struct MessageWatch {
  QString said;
  QTimer timer;
  MessageWatch() {
    QObject::connect(&timer, &QTimer::timeout, [this] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        said = box->text();
        box->accept();
      }
    });
    timer.start(5);
  }
};

// Answers the next mosaic dialog: the folder typed in its box, or chosen
// through "Parcourir..." and the folder dialog, the cells typed, then OK or
// Cancel. *opened receives the folder it opened with, *preview the preview
// as last rendered.
void AnswerPicturize(std::string folder, bool browse, int cell, bool ok, QString* opened = nullptr,
                     RasterImage* preview = nullptr) {
  WhenModal<CPicturizeDialog>([=](CPicturizeDialog* d) {
    EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
    if (opened) *opened = d->Folder()->text();
    if (browse) {
      WhenModal<QFileDialog>([=](QFileDialog* f) {
        auto* name = f->findChild<QLineEdit*>("fileNameEdit");
        EXPECT_NE(name, nullptr);
        if (!name) return f->reject();
        name->setText(QString::fromStdString(folder));
        QTest::keyClick(name, Qt::Key_Return);
      });
      d->BrowseButton()->click();
      EXPECT_EQ(d->Folder()->text().toStdString(), folder);
    } else {
      d->Folder()->selectAll();
      TypeInto(d->Folder(), QString::fromStdString(folder));
      QTest::keyClick(d->Folder(), Qt::Key_Tab);
    }
    for (int offset : {12, 16}) {
      d->Box(offset)->selectAll();
      QTest::keyClicks(d->Box(offset), QString::number(cell));
    }
    if (preview) *preview = d->Preview();
    d->findChild<QPushButton*>(ok ? "1" : "2")->click();
  });
}

}  // namespace

// Picturize from the Bitmap menu: each cell of the image takes the picture
// of the chosen folder nearest in colour, as one undo step, kept in the OVN
// file; a folder without pictures is said and changes nothing.
TEST_F(KitEffectsWindow, PicturizeFillsTheCellsWithThePicturesOfAFolder) {
  DrawingWindow w("kit-picturize");
  const COLORREF red = RGB(220, 30, 30), green = RGB(30, 200, 40), blue = RGB(20, 40, 210);
  PictureFolder folder(w.box.dir / "pictures", {{"red.png", red}, {"green.png", green}, {"blue.png", blue}});
  PictureFolder empty(w.box.dir / "empty", {});
  // Four quarters of 20 x 20: orange, dark green, navy, pink.
  RasterImage quarters;
  quarters.SetResolution(100, 100);
  quarters.Create(40, 40, 24);
  const COLORREF shades[2][2] = {{RGB(250, 90, 40), RGB(10, 120, 20)}, {RGB(0, 0, 120), RGB(255, 120, 120)}};
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) quarters.SetPixelColor(x, y, shades[y / 20][x / 20]);
  EBitmap* image = Import(w, quarters);
  const RasterImage original = image->m_pImage->m_bitmap;
  if (!w.doc->GetSelectedBitmap()) w.ClickOnMiddleOf(image);
  ASSERT_EQ(w.doc->GetSelectedBitmap(), image);
  const int steps = w.doc->m_undoStep;
  const std::string dir = folder.dir.string();

  // Cancel: nothing changes, and the folder is not remembered.
  AnswerPicturize(dir, false, 20, false);
  w.Choose(33443);
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original);
  EXPECT_EQ(w.doc->m_undoStep, steps);
  EXPECT_TRUE(GetProfileString(CPicturizeDialog::kSection, CPicturizeDialog::kEntry, "").IsEmpty());

  // The folder chosen through "Parcourir...", cells of 20.
  RasterImage preview;
  {
    MessageWatch none;
    AnswerPicturize(dir, true, 20, true, nullptr, &preview);
    w.Choose(33443);
    EXPECT_TRUE(none.said.isEmpty()) << none.said.toStdString();
  }
  const COLORREF expected[2][2] = {{red, green}, {blue, red}};
  RasterImage& result = OnlyImage(*w.doc)->m_pImage->m_bitmap;
  for (int y = 0; y < 40; ++y)
    for (int x = 0; x < 40; ++x) ASSERT_EQ(result.GetPixelColor(x, y), expected[y / 20][x / 20]) << x << "," << y;
  const RasterImage mosaic = result;
  EXPECT_TRUE(preview == mosaic);  // a small picture is previewed whole
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  EXPECT_EQ(std::string(GetProfileString(CPicturizeDialog::kSection, CPicturizeDialog::kEntry, "").GetString()), dir);

  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original);

  // An empty folder, then a missing one: said, nothing changes.
  if (!w.doc->GetSelectedBitmap()) w.ClickOnMiddleOf(OnlyImage(*w.doc));
  const int before = w.doc->m_undoStep;
  const std::pair<std::string, unsigned> bads[] = {{empty.dir.string(), 2164065}, {(w.box.dir / "nowhere").string(), 2164064}};
  for (const auto& [bad, text] : bads) {
    MessageWatch watch;
    AnswerPicturize(bad, false, 20, true);
    w.Choose(33443);
    const QString said = watch.said;
    EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original) << bad;
    EXPECT_EQ(w.doc->m_undoStep, before) << bad;
    EXPECT_EQ(said.toStdString(), QString::fromStdString(AppText(text)).arg(QString::fromStdString(bad)).toStdString());
  }

  // The last folder comes back; the mosaic again, saved and reopened.
  QString opened;
  AnswerPicturize(dir, false, 20, true, &opened);
  w.Choose(33443);
  EXPECT_EQ(opened.toStdString(), dir);  // not the folders that gave no picture
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == mosaic);
  w.SaveAndReopen("mosaic.ovn");
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == mosaic);
}

// A photo mosaic of a camera-size photograph in cells of one pixel, from a
// folder of 200 pictures: each cell used to go through every picture for
// the nearest mean, and the window stood still for a quarter of a minute.
TEST_F(KitEffectsWindow, PicturizeInCellsOfOnePixelFromALargeFolder) {
  DrawingWindow w("kit-picturize-camera");
  std::mt19937 random(12);
  std::vector<std::string> names;
  std::vector<std::pair<const char*, COLORREF>> pictures;
  for (int k = 0; k < 200; ++k) names.push_back("p" + std::to_string(1000 + k) + ".png");
  for (const std::string& name : names) pictures.emplace_back(name.c_str(), static_cast<COLORREF>(random() & 0xFFFFFF));
  PictureFolder folder(w.box.dir / "many", pictures);
  RasterImage photo;
  photo.SetResolution(300, 300);
  photo.Create(4000, 3000, 24);
  for (int y = 0; y < 3000; ++y) {
    BYTE* row = photo.ScanLine(y);
    for (int x = 0; x < 3 * 4000; ++x) row[x] = static_cast<BYTE>(random());
  }
  const auto file = w.box.dir / "camera.bmp";
  ASSERT_EQ(imaging::SaveImage(file, photo, imaging::ImageFormat::Bmp), imaging::CodecError::None);
  CString error;
  ASSERT_NE(ImportImageFile(*w.doc, file, &error), nullptr);
  EBitmap* image = OnlyImage(*w.doc);
  const RasterImage original = image->m_pImage->m_bitmap;
  if (!w.doc->GetSelectedBitmap()) w.ClickOnMiddleOf(image);
  ASSERT_EQ(w.doc->GetSelectedBitmap(), image);

  AnswerPicturize(folder.dir.string(), false, 1, true);
  const auto start = std::chrono::steady_clock::now();
  w.Choose(33443);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));  // a gross slip only: a loaded machine
  // Each pixel is now the colour of one of the pictures.
  std::set<COLORREF> colours;
  for (const auto& [name, colour] : pictures) colours.insert(colour);
  const RasterImage& mosaic = OnlyImage(*w.doc)->m_pImage->m_bitmap;
  EXPECT_FALSE(mosaic == original);
  int strays = 0;
  for (int y = 0; y < 3000; y += 7)
    for (int x = 0; x < 4000; x += 13) strays += colours.count(mosaic.GetPixelColor(x, y)) ? 0 : 1;
  EXPECT_EQ(strays, 0);
  QTest::keyClick(w.view, Qt::Key_Z, Qt::ControlModifier);
  QApplication::processEvents();
  EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original);
}

// Picturize before any folder was chosen: the dialog and the message ask for
// a folder instead of naming one without a name; nothing changes.
TEST_F(KitEffectsWindow, PicturizeWithoutAFolderAsksForOne) {
  DrawingWindow w("kit-picturize-no-folder");
  RasterImage picture;
  picture.Create(30, 20, 24);
  picture.Fill(RGB(90, 160, 30));
  EBitmap* image = Import(w, picture);
  const RasterImage original = image->m_pImage->m_bitmap;
  if (!w.doc->GetSelectedBitmap()) w.ClickOnMiddleOf(image);
  ASSERT_EQ(w.doc->GetSelectedBitmap(), image);
  const int steps = w.doc->m_undoStep;
  ASSERT_TRUE(GetProfileString(CPicturizeDialog::kSection, CPicturizeDialog::kEntry, "").IsEmpty());
  const std::string ask = AppText(2164069);
  for (const char* typed : {"", "   "}) {
    SCOPED_TRACE(std::string("\"") + typed + "\"");
    QString shown;
    WhenModal<CPicturizeDialog>([&](CPicturizeDialog* d) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
      d->Folder()->selectAll();
      QTest::keyClicks(d->Folder(), typed);
      QTest::keyClick(d->Folder(), Qt::Key_Tab);
      shown = d->Pictures()->text();
      d->findChild<QPushButton*>("1")->click();
    });
    MessageWatch watch;
    w.Choose(33443);
    EXPECT_EQ(shown.toStdString(), ask);
    EXPECT_EQ(watch.said.toStdString(), ask);
    EXPECT_TRUE(OnlyImage(*w.doc)->m_pImage->m_bitmap == original);
    EXPECT_EQ(w.doc->m_undoStep, steps);
  }
}

}  // namespace kit_effects_gui_test
