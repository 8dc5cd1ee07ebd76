// Tone curves from the main window: Bitmap > "Calibration des couleurs",
// a click on an image, a curve point dragged in the editor, the image's
// pixels changed as the table says, undone and redone with the keys, and
// kept through a save and reopen; the editor's .lut files saved and opened
// again, and damaged ones refused.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <fstream>
#include <optional>

#include "app/bitmap/tone_curve_dialog.h"
#include "app/testing/editing_window.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/tools/tone_tool.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kColorCalibration = 33124;
const COLORREF kGrey = RGB(128, 128, 128);
const COLORREF kSky = RGB(90, 160, 220);

// A picture of two blocks: grey on the left, sky blue on the right.
RasterImage TwoBlocks(int w, int h) {
  RasterImage img;
  img.SetResolution(20, 20);
  img.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, x < w / 2 ? kGrey : kSky);
  return img;
}

void Mouse(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent ev(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &ev);
}

// A left-button drag in the editor, in steps.
void DragIn(QWidget* w, QPoint from, QPoint to) {
  Mouse(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 5; ++i) Mouse(w, QEvent::MouseMove, from + (to - from) * i / 5, Qt::NoButton, Qt::LeftButton);
  Mouse(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

// The point of a curve at one input, in the editor's client pixels.
QPoint OnStraightCurve(const CRect& a, int x) {
  return QPoint(x, a.bottom - static_cast<int>(std::lround((x - a.left) * (a.bottom - a.top) / double(a.right - a.left))));
}

EBitmap* LiveImage(SDoc& doc) {
  EBitmap* found = nullptr;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsBitmap()) found = static_cast<EBitmap*>(e);
  return found;
}

void TypeFileName(QFileDialog* d, const std::filesystem::path& file) {
  auto* edit = d->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(QString::fromStdString(file.string()));
  QTest::keyClick(edit, Qt::Key_Return);
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(ToneCurvesInTheWindow, ADraggedBlackCurveDarkensTheImageUndoablyAndIsSaved) {
  EditingWindow d("tone_image");
  const RasterImage original = TwoBlocks(80, 40);
  const auto png = d.box.dir / "blocks.png";
  ASSERT_EQ(imaging::SaveImage(png, original, imaging::ImageFormat::Png), imaging::CodecError::None);
  // File > Open of a picture puts it into the open drawing.
  EXPECT_EQ(d.app.OpenDocumentFile(png), nullptr);
  EBitmap* image = LiveImage(*d.doc);
  ASSERT_NE(image, nullptr);
  d.view->RedrawAll();
  QApplication::processEvents();

  d.Choose(kColorCalibration);
  EXPECT_EQ(GetCurrentToolId(), kToolLut);
  QAction* entry = d.MenuAction(kColorCalibration);
  ASSERT_NE(entry, nullptr);
  EXPECT_TRUE(entry->isChecked());

  const auto before = d.doc->StoreToBytes();
  CRect b;
  image->GetBounds(&b, FALSE);
  const CPoint centre = d.view->View().DocToDev((b.left + b.right) / 2, (b.top + b.bottom) / 2);

  std::optional<ToneCurves> accepted;
  QRgb previewGrey = 0, previewSky = 0;
  int narrowed = 0;
  CRect area;
  WhenModal<Clut>([&](Clut* dlg) {
    area = dlg->CurveArea();
    dlg->ChannelButton(kToneBlack)->click();
    // The middle of the straight black curve, dragged up by 52 pixels.
    const QPoint middle = OnStraightCurve(area, (area.left + area.right) / 2);
    DragIn(dlg, middle, middle - QPoint(0, 52));
    EXPECT_EQ(dlg->Curves().Points(kToneBlack).size(), 3u);
    EXPECT_EQ(dlg->InputPercent()->text(), QString::number(static_cast<int>((middle.x() - area.left) * 100.0 / 255)));
    // The preview shows the picture through the new tables.
    const QImage shown = dlg->grab().toImage();
    const CRect r = dlg->PreviewArea();
    const QPoint grey(r.left + r.Width() / 4, (r.top + r.bottom) / 2), sky(r.left + 3 * r.Width() / 4, (r.top + r.bottom) / 2);
    previewGrey = shown.pixel(grey);
    previewSky = shown.pixel(sky);
    // The preview can be folded away and brought back.
    const int wide = dlg->width();
    dlg->PreviewButton()->click();
    narrowed = wide - dlg->width();
    EXPECT_EQ(narrowed, dlg->PreviewArea().Width() + 25);
    dlg->PreviewButton()->click();
    EXPECT_EQ(dlg->width(), wide);
    accepted = dlg->Curves();
    dlg->OkButton()->click();
  });
  d.Click(QPoint(centre.x, centre.y));
  ASSERT_TRUE(accepted.has_value());
  EXPECT_GT(narrowed, 0);

  // Input 127 of the black table: the dragged point's height.
  const double raised = (area.bottom - (OnStraightCurve(area, (area.left + area.right) / 2).y() - 52)) * 255.0 / (area.bottom - area.top);
  EXPECT_NEAR(accepted->Table(kToneBlack)[127], raised, 1.5);
  const COLORREF darkGrey = accepted->MapColor(kGrey), darkSky = accepted->MapColor(kSky);
  // A mid grey is all black ink: 127 of it becomes about `raised`.
  EXPECT_NEAR(GetRValue(darkGrey), 255 - raised, 1.5);
  EXPECT_EQ(qRed(previewGrey), GetRValue(darkGrey));
  EXPECT_EQ(qBlue(previewSky), GetBValue(darkSky));

  // Every pixel of the image went through the tables.
  image = LiveImage(*d.doc);
  ASSERT_NE(image, nullptr);
  const RasterImage& now = image->m_pImage->m_bitmap;
  int wrong = 0;
  for (int y = 0; y < now.Height(); ++y)
    for (int x = 0; x < now.Width(); ++x)
      if (now.GetPixelColor(x, y) != accepted->MapColor(original.GetPixelColor(x, y))) ++wrong;
  EXPECT_EQ(wrong, 0);
  EXPECT_TRUE(d.child->Document().IsModified() || d.doc->IsModified());
  EXPECT_GE(d.doc->GetUndoMenuText().Find("Transformation"), 0) << d.doc->GetUndoMenuText().GetString();
  // The view shows the darker grey.
  const QImage screen = d.Picture();
  const CPoint leftBlock = d.view->View().DocToDev(b.left + (b.right - b.left) / 4, (b.top + b.bottom) / 2);
  EXPECT_EQ(qRed(screen.pixel(leftBlock.x, leftBlock.y)), GetRValue(darkGrey));

  // Ctrl+Z gives the image back, Ctrl+Y the change again.
  d.frame->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(d.frame));
  d.view->setFocus();
  const auto changed = d.doc->StoreToBytes();
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_TRUE(LiveImage(*d.doc)->m_pImage->m_bitmap == original);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), changed);

  // Saved and opened again: the darker pixels stay.
  const auto file = d.box.dir / "calibrated.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  EBitmap* back = LiveImage(reopened);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->m_pImage->m_bitmap.GetPixelColor(5, 5), darkGrey);
  EXPECT_EQ(back->m_pImage->m_bitmap.GetPixelColor(75, 35), darkSky);
}

TEST(ToneCurvesInTheWindow, CancelChangesNothing) {
  EditingWindow d("tone_cancel");
  const auto png = d.box.dir / "blocks.png";
  ASSERT_EQ(imaging::SaveImage(png, TwoBlocks(40, 20), imaging::ImageFormat::Png), imaging::CodecError::None);
  EXPECT_EQ(d.app.OpenDocumentFile(png), nullptr);
  EBitmap* image = LiveImage(*d.doc);
  ASSERT_NE(image, nullptr);
  d.Choose(kColorCalibration);
  const auto before = d.doc->StoreToBytes();
  const int steps = d.doc->m_undoStep;
  CRect b;
  image->GetBounds(&b, FALSE);
  const CPoint centre = d.view->View().DocToDev((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  bool opened = false;
  WhenModal<Clut>([&](Clut* dlg) {
    opened = true;
    const CRect area = dlg->CurveArea();
    const QPoint middle = OnStraightCurve(area, 100);
    DragIn(dlg, middle, middle - QPoint(0, 60));
    dlg->CancelButton()->click();
  });
  d.Click(QPoint(centre.x, centre.y));
  EXPECT_TRUE(opened);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_EQ(d.doc->m_undoStep, steps);
}

TEST(ToneCurvesInTheWindow, CurvesKeptInALutFileComeBackAndDamagedFilesAreRefused) {
  EditingWindow d("tone_files");
  ScopedMessageRecorder messages;
  d.Choose(kColorCalibration);
  const auto lutFolder = Clut::LutFolder();
  const auto saved = lutFolder / "mine.lut";
  const auto damaged = lutFolder / "broken.lut";
  std::vector<CPoint> cyanPoints;
  std::vector<std::uint8_t> savedBytes;
  bool sample = false;
  WhenModal<Clut>([&](Clut* dlg) {
    // Beside every image: the sample picture is shown.
    const QImage shown = dlg->grab().toImage();
    const CRect r = dlg->PreviewArea();
    sample = shown.pixel(r.left + r.Width() / 2, (r.top + r.bottom) / 2) != qRgb(128, 128, 128);
    const CRect area = dlg->CurveArea();
    DragIn(dlg, OnStraightCurve(area, 80), OnStraightCurve(area, 80) + QPoint(0, 40));
    cyanPoints = dlg->Curves().Points(kToneCyan);
    const ToneTable cyan = dlg->Curves().Table(kToneCyan);
    // Enregistrement, into the lut folder.
    WhenModal<QFileDialog>([&](QFileDialog* f) { TypeFileName(f, saved); });
    dlg->SaveButton()->click();
    savedBytes = ReadBytes(saved);
    EXPECT_EQ(savedBytes, dlg->Curves().Store());
    // Reset, then Ouvrir: the saved curve and table come back.
    dlg->ResetButton()->click();
    EXPECT_EQ(dlg->Curves().Points(kToneCyan).size(), 2u);
    WhenModal<QFileDialog>([&](QFileDialog* f) { TypeFileName(f, saved); });
    dlg->OpenButton()->click();
    EXPECT_EQ(dlg->Curves().Points(kToneCyan), cyanPoints);
    EXPECT_EQ(dlg->Curves().Table(kToneCyan), cyan);
    // A file cut short: a message, and the curves stay.
    std::ofstream(damaged, std::ios::binary).write(reinterpret_cast<const char*>(savedBytes.data()), 1100);
    dlg->ChannelButton(kToneAll)->click();
    dlg->ResetButton()->click();
    const auto beforeDamaged = dlg->Curves().Store();
    messages.Clear();
    WhenModal<QFileDialog>([&](QFileDialog* f) { TypeFileName(f, damaged); });
    dlg->OpenButton()->click();
    EXPECT_EQ(messages.Count(), 1u);
    EXPECT_EQ(dlg->Curves().Store(), beforeDamaged);
    dlg->CancelButton()->click();
  });
  d.Click(QPoint(5, 5));
  EXPECT_TRUE(sample);
  ASSERT_EQ(cyanPoints.size(), 3u);
  ASSERT_EQ(savedBytes.size(), 1096u + 8u);
  ASSERT_EQ(messages.Count(), 1u);
  EXPECT_NE(messages.Last().text.Find("broken.lut"), -1) << messages.Last().text.GetString();
  EXPECT_FALSE(d.doc->IsModified());
}

// The preview of an image with a region shows only what lies inside the
// region's outlines; the rest of the frame stays grey.
TEST(ToneCurvesInTheWindow, ThePreviewKeepsToTheRegion) {
  Sandbox box("tone_region");
  RasterImage sky;
  sky.Create(100, 50, 24);
  sky.Fill(kSky);
  Clut dlg;
  // The left half, y upward from the bottom row.
  dlg.SetImage(sky, {{CPoint(0, 0), CPoint(50, 0), CPoint(50, 50), CPoint(0, 50)}});
  dlg.show();
  QApplication::processEvents();
  const QImage shown = dlg.grab().toImage();
  const CRect r = dlg.PreviewArea();
  const int middle = (r.top + r.bottom) / 2;
  EXPECT_EQ(shown.pixel(r.left + r.Width() / 4, middle), qRgb(GetRValue(kSky), GetGValue(kSky), GetBValue(kSky)));
  EXPECT_EQ(shown.pixel(r.left + 3 * r.Width() / 4, middle), qRgb(128, 128, 128));
  // Without a region the whole picture shows.
  dlg.SetImage(sky);
  const QImage whole = dlg.grab().toImage();
  EXPECT_EQ(whole.pixel(r.left + 3 * r.Width() / 4, middle), qRgb(GetRValue(kSky), GetGValue(kSky), GetBValue(kSky)));
  dlg.close();
}

// Curves accepted that change no colour of the image (the editor looked at
// and closed with Enter; the cyan curve bent over a grey picture, which
// holds no cyan ink) add no undo step and leave the drawing unchanged;
// curves that do change it add one.
TEST(ToneCurvesInTheWindow, AcceptedCurvesThatChangeNothingLeaveNoStep) {
  struct Case {
    const char* what;
    int channel;   // the curve bent, or kToneAll for none
    bool changes;  // whether the picture changes
  };
  const Case cases[] = {
      {"accepted as opened", kToneAll, false},
      {"cyan over grey", kToneCyan, false},
      {"black over grey", kToneBlack, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EditingWindow d("tone_nothing");
    RasterImage grey;
    grey.SetResolution(20, 20);
    grey.Create(30, 20, 24);
    grey.Fill(kGrey);
    const auto png = d.box.dir / "grey.png";
    ASSERT_EQ(imaging::SaveImage(png, grey, imaging::ImageFormat::Png), imaging::CodecError::None);
    EXPECT_EQ(d.app.OpenDocumentFile(png), nullptr);
    EBitmap* image = LiveImage(*d.doc);
    ASSERT_NE(image, nullptr);
    d.doc->SetModified(FALSE);
    d.Choose(kColorCalibration);
    const auto before = d.doc->StoreToBytes();
    const int steps = d.doc->m_undoStep;
    const CString undoBefore = d.doc->GetUndoMenuText();
    CRect b;
    image->GetBounds(&b, FALSE);
    const CPoint centre = d.view->View().DocToDev((b.left + b.right) / 2, (b.top + b.bottom) / 2);
    bool opened = false;
    WhenModal<Clut>([&](Clut* dlg) {
      opened = true;
      if (c.channel != kToneAll) {
        dlg->ChannelButton(c.channel)->click();
        const QPoint middle = OnStraightCurve(dlg->CurveArea(), 120);
        DragIn(dlg, middle, middle - QPoint(0, 50));
      }
      QTest::keyClick(dlg, Qt::Key_Return);
    });
    d.Click(QPoint(centre.x, centre.y));
    EXPECT_TRUE(opened);
    if (c.changes) {
      EXPECT_NE(d.doc->StoreToBytes(), before);
      EXPECT_EQ(d.doc->m_undoStep, steps + 1);
      EXPECT_TRUE(d.doc->IsModified());
    } else {
      EXPECT_EQ(d.doc->StoreToBytes(), before);
      EXPECT_EQ(d.doc->m_undoStep, steps);
      EXPECT_EQ(d.doc->GetUndoMenuText(), undoBefore);
      EXPECT_FALSE(d.doc->IsModified());
    }
  }
}

// A .lut file whose cyan curve runs from right to left (only a damaged file
// holds one) opens with the tables it stores, and right clicks in the empty
// grid leave the cyan table as it is; they turned it upside down at every
// click, and the entries the file does not hold came out upside down.
TEST(ToneCurvesInTheWindow, ACurveRunningBackwardsKeepsItsTable) {
  EditingWindow d("tone_backwards");
  d.Choose(kColorCalibration);
  const auto file = Clut::LutFolder() / "à rebours.lut";
  std::vector<ToneTable> tables;
  bool opened = false;
  WhenModal<Clut>([&](Clut* dlg) {
    opened = true;
    const CRect area = dlg->CurveArea();
    ToneCurves damaged;
    damaged.SetArea(area);
    damaged.Points(kToneCyan) = {CPoint(area.right, area.top), CPoint(area.left, area.bottom)};
    ASSERT_EQ(damaged.SaveFile(file), LutError::None);
    WhenModal<QFileDialog>([&](QFileDialog* f) { TypeFileName(f, file); });
    dlg->OpenButton()->click();
    EXPECT_EQ(dlg->Curves().Points(kToneCyan).size(), 2u);
    tables.push_back(dlg->Curves().Table(kToneCyan));
    const QPoint empty(area.left + 100, area.top + 20);
    for (int i = 0; i < 2; ++i) {
      Mouse(dlg, QEvent::MouseButtonPress, empty, Qt::RightButton, Qt::RightButton);
      Mouse(dlg, QEvent::MouseButtonRelease, empty, Qt::RightButton, Qt::NoButton);
      tables.push_back(dlg->Curves().Table(kToneCyan));
    }
    dlg->CancelButton()->click();
  });
  d.Click(QPoint(5, 5));
  ASSERT_TRUE(opened);
  ASSERT_EQ(tables.size(), 3u);
  ToneTable identity;
  ToneCurves::SetIdentity(identity);
  for (std::size_t i = 0; i < tables.size(); ++i) EXPECT_EQ(tables[i], identity) << i;
}

// A strip of 1000 x 3 pixels: across the preview's width it is less than a
// pixel high, and still shows as a line of its colour, not an empty frame.
TEST(ToneCurvesInTheWindow, AVeryThinPictureStillShowsInThePreview) {
  EditingWindow d("tone_thin");
  RasterImage strip;
  strip.SetResolution(20, 20);
  strip.Create(1000, 3, 24);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 1000; ++x) strip.SetPixelColor(x, y, kSky);
  const auto png = d.box.dir / "strip.png";
  ASSERT_EQ(imaging::SaveImage(png, strip, imaging::ImageFormat::Png), imaging::CodecError::None);
  EXPECT_EQ(d.app.OpenDocumentFile(png), nullptr);
  EBitmap* image = LiveImage(*d.doc);
  ASSERT_NE(image, nullptr);
  d.view->RedrawAll();
  QApplication::processEvents();
  d.Choose(kColorCalibration);
  CRect b;
  image->GetBounds(&b, FALSE);
  const CPoint centre = d.view->View().DocToDev((b.left + b.right) / 2, (b.top + b.bottom) / 2);
  bool opened = false;
  int skyPixels = 0, previewWidth = 0;
  WhenModal<Clut>([&](Clut* dlg) {
    opened = true;
    const QImage shown = dlg->grab().toImage();
    const CRect r = dlg->PreviewArea();
    previewWidth = r.Width();
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x)
        if (shown.pixel(x, y) == qRgb(GetRValue(kSky), GetGValue(kSky), GetBValue(kSky))) ++skyPixels;
    dlg->CancelButton()->click();
  });
  d.Click(QPoint(centre.x, centre.y));
  ASSERT_TRUE(opened);
  // At least a line across the whole preview width.
  EXPECT_GE(skyPixels, previewWidth - 4);
}

// The output labels stand right of the grid, "100" level with its top edge:
// every row of its glyphs shows, none cut off by the window's top, in French
// and in English.
TEST(ToneCurvesInTheWindow, TheTopLabelShowsWhole) {
  for (const char* language : {"fr", "en"}) {
    SCOPED_TRACE(language);
    LanguageForScope scope(language);
    EditingWindow d("tone_label");
    d.Choose(kColorCalibration);
    int shownRows = 0, glyphRows = 0, topRow = -1;
    WhenModal<Clut>([&](Clut* dlg) {
      const QImage shown = dlg->grab().toImage();
      const CRect a = dlg->CurveArea();
      // The same text alone, in the grid's font, on a white ground.
      QFont small = dlg->font();
      small.setPointSizeF(std::max(6.0, small.pointSizeF() * 0.85));
      QImage alone(40, 30, QImage::Format_RGB32);
      alone.fill(Qt::white);
      {
        QPainter p(&alone);
        p.setFont(small);
        p.setPen(Qt::black);
        p.drawText(QRect(1, 8, 40, 14), Qt::AlignLeft | Qt::AlignTop, QStringLiteral("100"));
      }
      const auto inked = [](const QImage& img, int y, int x0, int x1) {
        for (int x = x0; x < x1; ++x)
          if (qGray(img.pixel(x, y)) < 160) return true;
        return false;
      };
      for (int y = 0; y < alone.height(); ++y) glyphRows += inked(alone, y, 1, 27);
      // Above the "90" label's place, a tenth of the grid lower, right of
      // the corner point's handle and left of the controls.
      const int below = a.top + (a.bottom - a.top) / 10 - 13;
      for (int y = 0; y < below; ++y)
        if (inked(shown, y, a.right + 4, a.right + 30)) {
          ++shownRows;
          if (topRow < 0) topRow = y;
        }
      dlg->CancelButton()->click();
    });
    d.Click(QPoint(5, 5));
    EXPECT_GT(glyphRows, 4);
    EXPECT_EQ(shownRows, glyphRows);
    EXPECT_GE(topRow, 0);
  }
}
