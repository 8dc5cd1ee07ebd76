// A printed photo panel made from the main window: a PNG with a see-through
// corner imported through "Fichier > Importer", moved and sized with the
// mouse, mirrored and turned grey from the Bitmap menu; a JPEG cropped in
// the Bitmap menu's insert dialog and cut to an oval with the region tool;
// a title typed over the photo in a TrueType face and a cut line from the
// contour panel. Each action is one step of the history; the panel is saved
// and opened again, exported for the printer (PNG), printed to a PDF and its
// cut line sent to a cutter writing to a file.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest/QTest>
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/path/contour_panel.h"
#include "app/cutting/cutting_commands.h"
#include "app/bitmap/image_commands.h"
#include "app/bitmap/raster_effect_dialogs.h"
#include "app/bitmap/raster_tool_commands.h"
#include "cutting/widgets/color_cut_dialog.h"
#include "cutting/widgets/cut_warnings.h"
#include "formats/widgets/format_dialogs.h"
#include "app/testing/lettering.h"
#include "app/testing/picture_window.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "raster/widgets/insert_image_dialog.h"
#include "app/testing/road_window.h"
#include "view/file_commands.h"
#include "view/sel_tracker.h"
#include "app/testing/file_dialog_answer.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace photo_panel_road_test {

using namespace pavrino::app;
using namespace pavrino::app::testing;
namespace fs = std::filesystem;

namespace {

constexpr CommandId kSpecialEffects = 33139, kRegionOval = 33141, kZoomWithPage = 33113;
constexpr COLORREF kRed = RGB(220, 30, 30), kBlue = RGB(30, 60, 200), kWhite = RGB(255, 255, 255);
// The two colours turned grey (0.299 R + 0.587 G + 0.114 B).
constexpr COLORREF kRedGrey = RGB(87, 87, 87), kBlueGrey = RGB(67, 67, 67);

// The photo: 120 x 80 pixels at 100 an inch, red on the left and blue on
// the right, its upper-left quarter see-through.
fs::path WritePng(const fs::path& file) {
  QImage img(120, 80, QImage::Format_ARGB32);
  img.setDotsPerMeterX(3937);
  img.setDotsPerMeterY(3937);
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      const COLORREF c = x < 60 ? kRed : kBlue;
      img.setPixel(x, y, qRgba(GetRValue(c), GetGValue(c), GetBValue(c), x < 60 && y < 40 ? 0 : 255));
    }
  EXPECT_TRUE(img.save(QString::fromStdString(file.string()), "PNG"));
  return file;
}

// A second photo, as a camera writes it: a green JPEG of 100 x 50 pixels.
fs::path WriteJpeg(const fs::path& file) {
  QImage img(100, 50, QImage::Format_RGB32);
  img.setDotsPerMeterX(3937);
  img.setDotsPerMeterY(3937);
  img.fill(QColor(40, 170, 60));
  EXPECT_TRUE(img.save(QString::fromStdString(file.string()), "JPEG", 95));
  return file;
}

void TypeFileName(QFileDialog* dialog, const fs::path& file) {
  auto* edit = dialog->findChild<QLineEdit*>("fileNameEdit");
  ASSERT_NE(edit, nullptr);
  edit->setText(QString::fromStdString(file.string()));
  QTest::keyClick(edit, Qt::Key_Return);
}

std::vector<EBitmap*> Images(const std::vector<SElem*>& live) {
  std::vector<EBitmap*> out;
  for (SElem* e : live)
    if (e->IsBitmap()) out.push_back(static_cast<EBitmap*>(e));
  return out;
}

bool Greenish(COLORREF c) { return GetGValue(c) > 140 && GetRValue(c) < 80 && GetBValue(c) < 100; }

struct PhotoWindow : RoadWindow {
  explicit PhotoWindow(const char* name) : RoadWindow(name) {}
  // The client point at a fraction of an element's box, from its left and
  // from its top.
  QPoint On(SElem* e, double fx, double fy) {
    const CRect b = Box(e);
    return Dev(CPoint(b.left + static_cast<int>(fx * b.Width()), b.bottom - static_cast<int>(fy * b.Height())));
  }
  // The colours shown at the middles of the four quarters of an element:
  // upper left, upper right, lower left, lower right.
  std::vector<COLORREF> Quarters(SElem* e) {
    return {ShownAt(On(e, 0.25, 0.25)), ShownAt(On(e, 0.75, 0.25)), ShownAt(On(e, 0.25, 0.75)),
            ShownAt(On(e, 0.75, 0.75))};
  }
  // The drawing after the step and the one before it: Ctrl+Z, Ctrl+Y.
  void UndoRedo(const std::vector<std::uint8_t>& before, const std::vector<std::uint8_t>& after, const char* step) {
    Focus();
    Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), before) << "undo of " << step;
    Key(Qt::Key_Y, Qt::ControlModifier);
    EXPECT_EQ(Bytes(), after) << "redo of " << step;
  }
};

}  // namespace

TEST(PhotoPanelRoad, PhotoImportedMovedSizedRetouchedTitledSavedExportedPrintedAndCut) {
  PhotoWindow w("photo_road");
  ScopedMessageRecorder messages;
  UseDejaVuSansLettering(0.5);
  const fs::path png = WritePng(w.box.dir / "photo.png");
  const fs::path jpg = WriteJpeg(w.box.dir / "second.jpg");

  // 1. "Fichier > Importer > IMAGE": the PNG at its size (100 pixels an
  // inch), one step; its see-through corner shows the page.
  auto before = w.Bytes();
  int steps = w.doc->m_undoStep;
  WhenModal<QFileDialog>([png](QFileDialog* d) { TypeFileName(d, png); });
  w.Choose(filecmd::kImportImage);
  ASSERT_EQ(Images(w.Live()).size(), 1u);
  EBitmap* photo = Images(w.Live()).front();
  EXPECT_EQ(w.Box(photo), CRect(0, 0, 12000, 8000));
  EXPECT_EQ(photo->m_pImage->m_bitmap.Width(), 120);
  EXPECT_EQ(photo->m_pImage->m_bitmap.Height(), 80);
  EXPECT_EQ(w.Quarters(photo), (std::vector<COLORREF>{kWhite, kBlue, kRed, kBlue}));
  w.OneStep(before, steps, "PNG import");

  // 2. The page in view (the zoom bar), the photo dragged up and right by
  // its middle, off the page's edges where a printer cannot ink.
  QAction* zoomPage = w.BarButton(Bar::kZoom, kZoomWithPage);
  ASSERT_NE(zoomPage, nullptr);
  zoomPage->trigger();
  QApplication::processEvents();
  w.Choose(kSelectionTool);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Drag(w.Dev(CPoint(6000, 4000)), w.Dev(CPoint(14000, 10000)), 6);
  photo = Images(w.Live()).front();
  const CRect movedBox = w.Box(photo);
  EXPECT_NEAR(movedBox.left, 8000, 150);
  EXPECT_NEAR(movedBox.top, 6000, 150);
  EXPECT_EQ(movedBox.Width(), 12000);
  EXPECT_EQ(movedBox.Height(), 8000);
  EXPECT_EQ(w.Quarters(photo), (std::vector<COLORREF>{kWhite, kBlue, kRed, kBlue}));
  w.OneStep(before, steps, "photo moved");

  // 3. Its upper-right handle pulled out to twice the size. A corner keeps
  // the proportions and scales about the dragged corner, so the lower left
  // moves by what the height's pixels round off.
  SSelTracker* tracker = w.view->View().GetTracker();
  ASSERT_NE(tracker, nullptr);
  const CRect handle = tracker->GetHandleRect(kHitTopRight);
  const QPoint grip((handle.left + handle.right) / 2, (handle.top + handle.bottom) / 2);
  EXPECT_LE((grip - w.Dev(CPoint(movedBox.right, movedBox.bottom))).manhattanLength(), 2);
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  const QPoint pull = w.Dev(CPoint(movedBox.right + 12000, movedBox.bottom + 8000)) - w.Dev(CPoint(movedBox.right, movedBox.bottom));
  w.Drag(grip, grip + pull, 6);
  photo = Images(w.Live()).front();
  const CRect sizedBox = w.Box(photo);
  // Within a few pixels of the page view (about 90 units each).
  EXPECT_NEAR(sizedBox.Width(), 24000, 400);
  EXPECT_NEAR(sizedBox.Height(), 16000, 400);
  EXPECT_NEAR(sizedBox.left, movedBox.left, 400);
  EXPECT_NEAR(sizedBox.top, movedBox.top, 400);
  EXPECT_NEAR(static_cast<double>(sizedBox.Width()) / sizedBox.Height(), 1.5, 0.01);
  EXPECT_EQ(photo->m_pImage->m_bitmap.Width(), 120);  // the pixels are kept, only shown larger
  EXPECT_EQ(w.Quarters(photo), (std::vector<COLORREF>{kWhite, kBlue, kRed, kBlue}));
  EXPECT_EQ(w.doc->m_undoStep, steps + 1);
  // Undone, the photo has its box back (its stored corners may lie a unit
  // inside: the scale back truncates them); redone, the sized photo
  // exactly.
  const auto sized = w.Bytes();
  w.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(w.Box(Images(w.Live()).front()), movedBox);
  EXPECT_EQ(PixelsOf(Images(w.Live()).front()), PixelsOf(photo));
  w.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(w.Bytes(), sized) << "redo of the sizing";

  // 4. Bitmap > Insérer une image: the JPEG opened in the dialog, its crop
  // rectangle's lower-right handle dragged in: the crop keeps the picture's
  // proportions, so the upper-left corner of the picture is kept.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  WhenModal<CDlgInsertImage>([jpg](CDlgInsertImage* d) {
    d->SetFileChooser([jpg](QWidget*) { return std::optional<fs::path>(jpg); });
    d->Button(CDlgInsertImage::kOpen)->click();
    const CRect fitted = d->Model().Fitted();
    const CRect h = d->Model().Handles()[2];
    const QPoint from((h.left + h.right) / 2, (h.top + h.bottom) / 2);
    const QPoint to = from - QPoint(fitted.Width() * 2 / 5, 0);
    QTest::mousePress(d->Area(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(d->Area(), (from + to) / 2);
    QTest::mouseMove(d->Area(), to);
    QTest::mouseRelease(d->Area(), Qt::LeftButton, Qt::NoModifier, to);
    d->Button(CDlgInsertImage::kOk)->click();
  });
  w.Choose(cmd::kInsertImage);
  ASSERT_EQ(Images(w.Live()).size(), 2u);
  EBitmap* second = Images(w.Live()).back();
  EXPECT_TRUE(second->IsSelected());
  EXPECT_NEAR(second->m_pImage->m_bitmap.Width(), 60, 2);
  EXPECT_NEAR(second->m_pImage->m_bitmap.Height(), 30, 2);
  EXPECT_TRUE(Greenish(w.ShownAt(w.On(second, 0.5, 0.5))));
  w.OneStep(before, steps, "JPEG inserted");

  // 5. The JPEG dragged beside the photo.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  const CRect insertedBox = w.Box(second);
  w.Drag(w.On(second, 0.5, 0.5), w.On(second, 0.5, 0.5) + (w.Dev(CPoint(42000, 10000)) - w.Dev(CPoint(insertedBox.left, insertedBox.top))), 6);
  second = Images(w.Live()).back();
  const CRect asideBox = w.Box(second);
  EXPECT_NEAR(asideBox.left, 42000, 150);
  EXPECT_NEAR(asideBox.top, 10000, 150);
  EXPECT_TRUE(Greenish(w.ShownAt(w.On(second, 0.5, 0.5))));
  w.OneStep(before, steps, "JPEG moved");

  // 6. Bitmap > Miroir horizontal, a click on the photo: the see-through
  // quarter is now upper right.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(cmd::kMirrorImageLeftRight);
  w.Click(w.On(photo, 0.75, 0.75));
  photo = Images(w.Live()).front();
  EXPECT_EQ(w.Box(photo), sizedBox);
  EXPECT_EQ(w.Quarters(photo), (std::vector<COLORREF>{kBlue, kWhite, kBlue, kRed}));
  w.OneStep(before, steps, "mirror");

  // 7. Bitmap > Effets spéciaux > Transformation d'image, "Gris", OK, a
  // click on the photo: grey levels, the see-through quarter kept.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(kSpecialEffects);
  WhenModal<CEffectsSpeciaux>([](CEffectsSpeciaux* d) {
    QTest::mouseClick(d->findChild<QPushButton*>("3422"), Qt::LeftButton);
    d->findChild<QPushButton*>("1")->click();
  });
  w.Click(w.On(photo, 0.75, 0.75));
  photo = Images(w.Live()).front();
  EXPECT_EQ(w.Box(photo), sizedBox);
  EXPECT_EQ(w.Quarters(photo), (std::vector<COLORREF>{kBlueGrey, kWhite, kBlueGrey, kRedGrey}));
  w.OneStep(before, steps, "grey");
  const PictureRows greyPixels = PixelsOf(photo);
  w.Choose(kSelectionTool);

  // The photo's resolution, in the properties of the selection ("Propriétés"
  // of the drawing tools' context menu): still 100 pixels an inch, 120 by
  // 80 pixels, 8 bits now; nothing changes.
  w.Click(w.On(photo, 0.75, 0.75));
  ASSERT_EQ(w.Selected().size(), 1u);
  w.Choose(kRectangleTool);
  std::string properties;
  WhenModal<QDialog>([&properties](QDialog* d) {
    if (auto* text = d->findChild<QPlainTextEdit*>()) properties = text->toPlainText().toStdString();
    d->accept();
  });
  before = w.Bytes();
  w.ChooseInContext(2176, 33188);
  EXPECT_NE(properties.find(LoadStringId(2361).ToUtf8() + "100  Y: 100 Dpi"), std::string::npos) << properties;
  EXPECT_NE(properties.find(LoadStringId(2667).ToUtf8() + " 120 Y: 80"), std::string::npos) << properties;
  EXPECT_NE(properties.find(LoadStringId(2362).ToUtf8() + " 8"), std::string::npos) << properties;
  EXPECT_EQ(w.Bytes(), before);
  w.Choose(kSelectionTool);

  // 8. Bitmap > Région > Ovale dragged over the JPEG: an oval cut-out of it
  // over the JPEG, one step.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  w.Choose(kRegionOval);
  w.Drag(w.On(second, 0.1, 0.1), w.On(second, 0.9, 0.9));
  ASSERT_EQ(Images(w.Live()).size(), 3u);
  EBitmap* oval = Images(w.Live()).back();
  EXPECT_TRUE(oval->m_hasClipMask);
  EXPECT_LT(w.Box(oval).Width(), asideBox.Width());
  w.OneStep(before, steps, "oval cut-out");
  w.Choose(kSelectionTool);

  // 9. The title typed over the photo: black letters on the grey.
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  ETextLine* title = w.TypeText(w.Dev(CPoint(sizedBox.left + 1500, sizedBox.top + 2000)), "PHOTO");
  ASSERT_NE(title, nullptr);
  w.OneStep(before, steps, "title");
  SElem* titleElem = w.Live().back();
  const CRect titleBox = w.Box(titleElem);
  EXPECT_TRUE(sizedBox.PtInRect(CPoint(titleBox.left, titleBox.top)));
  EXPECT_GT(w.Shown(RGB(0, 0, 0), w.DeviceBox(titleElem)), 200);

  // 10. Everything selected, a cut line 3 mm out from the contour panel:
  // the line goes round the letters and round each picture's outline (the
  // photo's and the JPEG's frames, the oval's mask inside the JPEG).
  w.Drag(QPoint(2, 2), QPoint(w.view->width() - 3, w.view->height() - 3));
  ASSERT_EQ(w.Selected().size(), w.Live().size());
  std::vector<SElem*> printed = w.Live();
  before = w.Bytes();
  steps = w.doc->m_undoStep;
  CContourPanel* contour = w.ContourPanelAt("3");
  ASSERT_NE(contour, nullptr);
  QTest::mouseClick(contour->ApplyButton(), Qt::LeftButton);
  QApplication::processEvents();
  w.OneStep(before, steps, "cut line");
  std::vector<SElem*> cutLines;
  for (SElem* e : w.Live())
    if (e->IsPath()) cutLines.push_back(e);
  ASSERT_FALSE(cutLines.empty());
  const COLORREF cutColour = cutLines.front()->GetPenColor();
  CRect cutBox = w.Box(cutLines.front());
  for (SElem* e : cutLines) {
    EXPECT_FALSE(e->IsFilled());
    EXPECT_EQ(e->GetPenColor(), cutColour);
    cutBox.UnionRect(cutBox, w.Box(e));
  }
  const int grown = static_cast<int>(std::lround(3 / 25.4 * 10000));
  CRect outlined = titleBox;
  for (SElem* e : printed) outlined.UnionRect(outlined, w.Box(e));
  EXPECT_NEAR(cutBox.left, outlined.left - grown, 30);
  EXPECT_NEAR(cutBox.right, outlined.right + grown, 30);
  EXPECT_NEAR(cutBox.top, outlined.top - grown, 30);
  EXPECT_NEAR(cutBox.bottom, outlined.bottom + grown, 30);

  // 11. Saved, closed and opened again: the same bytes, and every picture
  // with its pixels.
  std::vector<PictureRows> pictures;
  for (EBitmap* b : Images(w.Live())) pictures.push_back(PixelsOf(b));
  w.ExpectTheSameAfterReopening("panel.ovn");
  std::vector<PictureRows> reopened;
  for (EBitmap* b : Images(w.Live())) reopened.push_back(PixelsOf(b));
  EXPECT_TRUE(reopened == pictures);
  EXPECT_TRUE(PixelsOf(Images(w.Live()).front()) == greyPixels);
  photo = Images(w.Live()).front();
  EXPECT_EQ(w.Quarters(photo), (std::vector<COLORREF>{kBlueGrey, kWhite, kBlueGrey, kRedGrey}));

  // 12. For the printer, everything selected (Ctrl+A) and "Fichier >
  // Exporter" as PNG, at 150 pixels an inch with a 10-pixel border: the grey
  // photo with its see-through quarter white, and the green JPEG.
  w.Key(Qt::Key_A, Qt::ControlModifier);
  ASSERT_EQ(w.Selected().size(), w.Live().size());
  const CRect all = w.Extent();
  const CRect inked = w.doc->GetSelectionBounds(true, 0, false);
  const fs::path outPng = w.box.dir / "panel.png";
  w.ExportAs(outPng, [] {
    WhenModal<CExportImage>([](CExportImage* options) {
      EXPECT_EQ(options->XEdit()->text(), "150");
      for (QLineEdit* border : {options->BorderXEdit(), options->BorderYEdit()}) {
        border->selectAll();
        QTest::keyClicks(border, "10");
      }
      options->accept();
    });
  });
  QImage picture(QString::fromStdString(outPng.string()));
  ASSERT_FALSE(picture.isNull());
  EXPECT_NEAR(picture.width(), 20 + inked.Width() * 150 / 10000, 1);
  EXPECT_NEAR(picture.height(), 20 + inked.Height() * 150 / 10000, 1);
  auto pixelAt = [&](CPoint d) {
    const int x = 10 + static_cast<int>(std::lround((d.x - inked.left) * 150 / 10000.0));
    const int y = 10 + static_cast<int>(std::lround((inked.bottom - d.y) * 150 / 10000.0));
    const QRgb c = picture.pixel(std::clamp(x, 0, picture.width() - 1), std::clamp(y, 0, picture.height() - 1));
    return RGB(qRed(c), qGreen(c), qBlue(c));
  };
  auto inPhoto = [&](double fx, double fy) {
    return CPoint(sizedBox.left + static_cast<int>(fx * sizedBox.Width()), sizedBox.bottom - static_cast<int>(fy * sizedBox.Height()));
  };
  EXPECT_EQ(pixelAt(inPhoto(0.1, 0.9)), kBlueGrey);
  EXPECT_EQ(pixelAt(inPhoto(0.9, 0.9)), kRedGrey);
  EXPECT_EQ(pixelAt(inPhoto(0.9, 0.1)), kWhite);
  EXPECT_TRUE(Greenish(pixelAt(CPoint(asideBox.left + 300, asideBox.top + 300))));

  // 13. "Fichier > Imprimer" to a PDF: the ink covers the whole panel.
  const fs::path pdf = w.box.dir / "panel.pdf";
  w.PrintToPdf(pdf);
  ASSERT_TRUE(fs::exists(pdf));
  QProcess bbox;
  bbox.setProcessChannelMode(QProcess::MergedChannels);
  bbox.start("gs", {"-q", "-dNOPAUSE", "-dBATCH", "-dSAFER", "-sDEVICE=bbox", QString::fromStdString(pdf.string())});
  ASSERT_TRUE(bbox.waitForFinished(60000));
  const QString said = QString::fromLocal8Bit(bbox.readAll());
  const QRegularExpressionMatch ink =
      QRegularExpression("%%HiResBoundingBox: ([-0-9.]+) ([-0-9.]+) ([-0-9.]+) ([-0-9.]+)").match(said);
  ASSERT_TRUE(ink.hasMatch()) << said.toStdString();
  EXPECT_NEAR(ink.captured(3).toDouble() - ink.captured(1).toDouble(), all.Width() / 10000.0 * 72, 2.0);
  EXPECT_NEAR(ink.captured(4).toDouble() - ink.captured(2).toDouble(), all.Height() / 10000.0 * 72, 2.0);

  // 14. The cut line's colour sent to a cutter writing to a file: one
  // closed stroke round each cut line, and nothing of the pictures.
  // A warning comes first: the pictures are left out of the cut.
  InstallAbsoluteHpglCutter();
  bool warned = false;
  WhenModal<cutting::WANINGVECTORIZATION>([&warned](cutting::WANINGVECTORIZATION* warning) {
    warned = true;
    EXPECT_EQ(warning->windowTitle().toStdString(), LoadStringId(3075).ToUtf8());
    warning->continueButton->click();
  });
  w.Choose(cmd::kCutPanel);
  EXPECT_TRUE(warned);
  QApplication::processEvents();
  auto* cut = dynamic_cast<cutting::CColorCutDialog*>(w.frame->Panel(kMsgCuttingPanel));
  ASSERT_NE(cut, nullptr);
  const std::vector<COLORREF> layers = cut->Panel().LayerColors();
  const auto layer = std::find(layers.begin(), layers.end(), cutColour);
  ASSERT_NE(layer, layers.end());
  const RECT r = cut->Panel().SwatchRect(static_cast<int>(layer - layers.begin()) - cut->Panel().SwatchFirst());
  QTest::mouseClick(cut->swatches, Qt::LeftButton, Qt::NoModifier, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
  QTest::mouseClick(cut->toFile, Qt::LeftButton, Qt::NoModifier, QPoint(7, cut->toFile->height() / 2));
  ASSERT_TRUE(cut->toFile->isChecked());
  std::vector<CRect> toCut;
  for (SElem* e : w.Live())
    if (e->IsPath()) toCut.push_back(w.Box(e));
  const fs::path plt = w.box.dir / "panel.plt";
  WhenModal<QFileDialog>([plt](QFileDialog* dlg) {
    AnswerFileDialog(dlg, plt);
  });
  QTest::mouseClick(cut->cutButton, Qt::LeftButton);
  EXPECT_EQ(cut->LastResult(), cutting::CColorCut::RunResult::sent);
  const std::vector<Stroke> strokes = ParseHpgl(ReadAll(plt));
  ASSERT_FALSE(strokes.empty());
  // One stroke a path: the HP-GL cutter starts without the knife's
  // orientation stroke.
  EXPECT_EQ(strokes.size(), toCut.size());
  for (const CRect& b : toCut) {
    const CPoint low = Steps(CPoint(b.left, b.top)), high = Steps(CPoint(b.right, b.bottom));
    EXPECT_TRUE(std::any_of(strokes.begin(), strokes.end(), [&](const Stroke& st) {
      const CRect c = BoxOf(st);
      return std::abs(c.left - low.x) <= 3 && std::abs(c.top - low.y) <= 3 && std::abs(c.right - high.x) <= 3 &&
             std::abs(c.bottom - high.y) <= 3 && st.front() == st.back();
    })) << "no closed stroke round " << low.x << "," << low.y << " " << high.x << "," << high.y;
  }
  QTest::mouseClick(cut->backButton, Qt::LeftButton);
  QApplication::processEvents();

  // No message on the road: inserting a picture from a file asks nothing
  // about a camera.
  EXPECT_EQ(messages.Count(), 0u);
}

}  // namespace photo_panel_road_test
