// The perspective warp and the colour separation of images: the warp of a
// small picture onto a known quadrilateral, the corners dragged in the
// dialog with the mouse, and both commands run from the main window with
// their undo, save and reopen.
#include <gtest/gtest.h>

#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <cmath>
#include <fstream>

#include "app/bitmap/bitmap_perspective_dialog.h"
#include "app/bitmap/color_separation_dialog.h"
#include "app/testing/editing_window.h"
#include "formats/widgets/format_dialogs.h"
#include "platform/imaging/image_codec.h"
#include "platform/profile.h"
#include "raster/bitmap.h"
#include "raster/picture.h"

using namespace pavrino::app;
using namespace pavrino::app::testing;

namespace {

constexpr CommandId kPerspective = 33275;
constexpr CommandId kColorSeparation = 33295;
constexpr CommandId kSelectAll = 33090;

const COLORREF kQuadrant[4] = {RGB(200, 30, 30), RGB(30, 200, 30), RGB(30, 30, 200), RGB(220, 200, 20)};

// Four quadrants, one colour each: top-left, top-right, bottom-right,
// bottom-left (the order of the warp's corners).
RasterImage Quadrants(int w, int h, int bpp = 24) {
  RasterImage img;
  img.SetResolution(20, 20);
  img.Create(w, h, 24);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const bool right = x >= w / 2, bottom = y >= h / 2;
      img.SetPixelColor(x, y, kQuadrant[bottom ? (right ? 2 : 3) : (right ? 1 : 0)]);
    }
  if (bpp != 24) img.ChangeColorResolution(bpp);
  return img;
}

// A selected image element over the picture, 1 pixel = 500 document units.
EBitmap* PlacedImage(const RasterImage& picture) {
  auto* e = new EBitmap;
  e->m_pImage->m_bitmap = picture;
  e->m_pImage->m_pixelSize = CSize(picture.Width(), picture.Height());
  e->SetPlacement(ElemRect(0, 0, picture.Width() * 500, picture.Height() * 500));
  e->m_selected = 1;
  return e;
}

CPoint Towards(CPoint a, CPoint b, double t) {
  return CPoint(static_cast<int>(std::lround(a.x + (b.x - a.x) * t)), static_cast<int>(std::lround(a.y + (b.y - a.y) * t)));
}

void MouseOn(QWidget* w, QEvent::Type type, QPoint p, Qt::MouseButton button, Qt::MouseButtons held) {
  QMouseEvent ev(type, QPointF(p), QPointF(w->mapToGlobal(p)), button, held, Qt::NoModifier);
  QApplication::sendEvent(w, &ev);
}

void DragOn(QWidget* w, QPoint from, QPoint to) {
  MouseOn(w, QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
  for (int i = 1; i <= 4; ++i) MouseOn(w, QEvent::MouseMove, from + (to - from) * i / 4, Qt::NoButton, Qt::LeftButton);
  MouseOn(w, QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
}

std::vector<EBitmap*> LiveImages(SDoc& doc) {
  std::vector<EBitmap*> out;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsBitmap()) out.push_back(static_cast<EBitmap*>(e));
  return out;
}

}  // namespace

// Each corner of the picture lands on its corner of the quadrilateral, the
// pixels outside it are left white, the quadrilateral becomes the region
// and the element is cut down to the quadrilateral's box; at 8 and 24 bits.
TEST(PerspectiveWarp, CornersLandOnTheQuadrilateralAndTheImageIsCutToItsBox) {
  for (int bpp : {24, 8}) {
    SCOPED_TRACE(bpp);
    std::unique_ptr<EBitmap> e(PlacedImage(Quadrants(60, 40, bpp)));
    // (row, column) fractions of the top-left, top-right, bottom-right and
    // bottom-left corners.
    const double corners[8] = {0.10, 0.20, 0.05, 0.90, 0.95, 0.80, 0.70, 0.10};
    ASSERT_TRUE(CDlgBmpPerspective::ApplyWarp(nullptr, *e, corners, nullptr));

    ASSERT_TRUE(e->m_hasClipMask);
    ASSERT_NE(e->m_pClipMask, nullptr);
    ASSERT_EQ(e->m_pClipMask->GetCount(), 1);
    auto* outline = dynamic_cast<EPath*>(e->m_pClipMask->GetAt(0));
    ASSERT_NE(outline, nullptr);
    ASSERT_EQ(outline->m_points.size(), 5u);
    EXPECT_EQ(outline->m_points.front(), outline->m_points.back());
    // Corner k of the outline is the pixel centre of (W x, H y) on the
    // original placement (500 units a pixel, rows down from the top 20000).
    for (int k = 0; k < 4; ++k) {
      const int col = static_cast<int>(60 * corners[2 * k + 1]), row = static_cast<int>(40 * corners[2 * k]);
      EXPECT_NEAR(outline->m_points[k].x, col * 500 + 250, 1) << k;
      EXPECT_NEAR(outline->m_points[k].y, 20000 - (row * 500 + 250), 1) << k;
    }
    // The element now covers exactly the outline's box.
    CRect box, placed;
    e->m_pClipMask->GetBounds(&box, 0);
    e->GetBounds(&placed, 0);
    EXPECT_EQ(placed, box);
    const RasterImage& img = e->m_pImage->m_bitmap;
    EXPECT_LT(img.Width(), 60);
    EXPECT_LT(img.Height(), 40);
    EXPECT_EQ(e->m_pImage->m_pixelSize, CSize(img.Width(), img.Height()));

    // A little inside each corner the picture shows that corner's quadrant.
    CPoint centre(0, 0);
    for (int k = 0; k < 4; ++k) centre += outline->m_points[k];
    centre = CPoint(centre.x / 4, centre.y / 4);
    for (int k = 0; k < 4; ++k) {
      const CPoint inside = e->DocToPixel(Towards(outline->m_points[k], centre, 0.15));
      const COLORREF c = img.GetPixelColor(inside.x, inside.y);
      const COLORREF want = kQuadrant[k];
      EXPECT_NEAR(GetRValue(c), GetRValue(want), 40) << k;
      EXPECT_NEAR(GetGValue(c), GetGValue(want), 40) << k;
      EXPECT_NEAR(GetBValue(c), GetBValue(want), 40) << k;
    }
    // Outside the quadrilateral (the box's lower-left corner, left of the
    // bottom-left corner and below the left edge) nothing was drawn: the
    // bytes keep their 0xFF, white at 24 bits, the last palette entry at 8.
    const CPoint outside = e->DocToPixel(CPoint(ElemLeft(box) + 300, ElemBottom(box) + 300));
    if (bpp == 24)
      EXPECT_EQ(img.GetPixelColor(outside.x, outside.y), RGB(255, 255, 255));
    else
      EXPECT_EQ(img.GetPixelIndex(outside.x, outside.y), 255);
  }
}

// A depth the warp does not take, and corners that make no quadrilateral,
// change nothing.
TEST(PerspectiveWarp, RefusedWarpsLeaveTheImageAlone) {
  const double fine[8] = {0.1, 0.1, 0.1, 0.9, 0.9, 0.9, 0.9, 0.1};
  const double flat[8] = {0.5, 0.0, 0.5, 0.5, 0.5, 1.0, 0.5, 0.2};
  struct Case {
    int bpp;
    const double* corners;
  } cases[] = {{1, fine}, {4, fine}, {24, flat}};
  for (const Case& c : cases) {
    std::unique_ptr<EBitmap> e(PlacedImage(Quadrants(20, 20, c.bpp)));
    const RasterImage before = e->m_pImage->m_bitmap;
    CRect b0;
    e->GetBounds(&b0, 0);
    EXPECT_FALSE(CDlgBmpPerspective::ApplyWarp(nullptr, *e, c.corners, nullptr)) << c.bpp;
    EXPECT_TRUE(e->m_pImage->m_bitmap == before);
    EXPECT_FALSE(e->m_hasClipMask);
    CRect b1;
    e->GetBounds(&b1, 0);
    EXPECT_EQ(b0, b1);
  }
}

// A warp cancelled in its progress window changes nothing and records no
// undo step.
TEST(PerspectiveWarp, ACancelledWarpChangesNothing) {
  struct CancelAtRow : CProgressSink {
    int rows = 0, steps = 0;
    void SetRange(int, int) override {}
    void StepIt() override { ++steps; }
    bool PollCancel() override { return steps > rows; }
  } cancel;
  cancel.rows = 5;
  SDoc doc;
  EBitmap* e = PlacedImage(Quadrants(30, 30));
  doc.AddElement(e, false);
  const auto before = doc.StoreToBytes();
  const int step = doc.m_undoStep;
  const double corners[8] = {0.1, 0.1, 0.0, 0.9, 0.9, 0.9, 1.0, 0.0};
  EXPECT_FALSE(CDlgBmpPerspective::ApplyWarp(&doc, *e, corners, &cancel));
  EXPECT_EQ(cancel.steps, 6);
  EXPECT_EQ(doc.StoreToBytes(), before);
  EXPECT_EQ(doc.m_undoStep, step);
  EXPECT_FALSE(e->m_hasClipMask);
}

// The handles are hit on their squares, a dragged corner follows the
// pointer and is kept inside the preview, and the preview shows the picture
// only inside the quadrilateral.
TEST(PerspectiveDialog, CornersAreDraggedWithTheMouseAndThePreviewFollows) {
  App();
  std::unique_ptr<EBitmap> e(PlacedImage(Quadrants(80, 60)));
  CDlgBmpPerspective dlg(nullptr);
  dlg.SetBitmap(e.get());
  ASSERT_EQ(dlg.Bitmap(), e.get());
  dlg.show();
  QApplication::processEvents();
  const QRect r = dlg.PreviewRect();
  // Wider than high: the rectangle keeps the picture's proportions.
  EXPECT_NEAR(static_cast<double>(r.height()) / r.width(), 60.0 / 80.0, 0.02);
  EXPECT_EQ(dlg.CornerOnScreen(0), r.topLeft());
  EXPECT_EQ(dlg.CornerOnScreen(2), QPoint(r.left() + r.width(), r.top() + r.height()));
  const QPoint tr = dlg.CornerOnScreen(1);
  struct Hit {
    QPoint at;
    int corner;
  } hits[] = {{tr, 2}, {tr + QPoint(-3, -3), 2}, {tr + QPoint(2, 2), 2}, {tr + QPoint(3, 0), 0},
              {tr + QPoint(0, 3), 0}, {dlg.CornerOnScreen(3), 4}, {r.center(), 0}, {QPoint(2, 2), 0}};
  for (const Hit& h : hits) EXPECT_EQ(dlg.HitTestCorner(h.at.x(), h.at.y()), h.corner) << h.at.x() << "," << h.at.y();

  // The top-right corner dragged down and left to a quarter of the area.
  const QPoint to(r.left() + r.width() * 3 / 4, r.top() + r.height() / 4);
  DragOn(&dlg, tr, to);
  EXPECT_EQ(dlg.DraggedCorner(), 0);
  EXPECT_DOUBLE_EQ(dlg.Corners()[2], static_cast<double>(to.y() - r.top()) / r.height());
  EXPECT_DOUBLE_EQ(dlg.Corners()[3], static_cast<double>(to.x() - r.left()) / r.width());
  // The bottom-left corner dragged far outside stays on the area's edge.
  DragOn(&dlg, dlg.CornerOnScreen(3), QPoint(r.left() - 40, r.bottom() + 60));
  EXPECT_DOUBLE_EQ(dlg.Corners()[6], 1.0);
  EXPECT_DOUBLE_EQ(dlg.Corners()[7], 0.0);
  // A press away from every handle drags nothing.
  DragOn(&dlg, r.center(), r.center() + QPoint(10, 10));
  EXPECT_DOUBLE_EQ(dlg.Corners()[0], 0.0);
  EXPECT_DOUBLE_EQ(dlg.Corners()[1], 0.0);

  // Near the old top-right corner, now outside the quadrilateral, the grey
  // area shows; the top-left quadrant's red shows inside.
  QImage shown = dlg.grab().toImage();
  const QPoint cut(r.left() + r.width() - 4, r.top() + 4);
  EXPECT_EQ(shown.pixel(cut) & 0xFFFFFF, qRgb(64, 64, 64) & 0xFFFFFF);
  const QPoint red(r.left() + r.width() / 8, r.top() + r.height() / 4);
  EXPECT_EQ(shown.pixel(red) & 0xFFFFFF, qRgb(200, 30, 30) & 0xFFFFFF);
  // Without the preview the quadrilateral shows navy mixed into the grey
  // (not the navy exclusive-or the grey), and the grey stays outside it.
  dlg.PreviewButton()->click();
  EXPECT_FALSE(dlg.PreviewOn());
  shown = dlg.grab().toImage();
  EXPECT_EQ(shown.pixel(red) & 0xFFFFFF, qRgb(255 - (0 ^ 64), 255 - (0 ^ 64), 255 - (128 ^ 64)) & 0xFFFFFF);
  EXPECT_EQ(shown.pixel(cut) & 0xFFFFFF, qRgb(64, 64, 64) & 0xFFFFFF);
  dlg.QuitButton()->click();
  // Quit leaves the picture as it was.
  EXPECT_TRUE(e->m_pImage->m_bitmap == Quadrants(80, 60));
  EXPECT_FALSE(e->m_hasClipMask);
}

// An element that is not selected is not taken: Apply then changes nothing.
TEST(PerspectiveDialog, AnUnselectedImageIsNotTaken) {
  App();
  std::unique_ptr<EBitmap> e(PlacedImage(Quadrants(20, 20)));
  e->m_selected = 0;
  CDlgBmpPerspective dlg(nullptr);
  dlg.SetBitmap(e.get());
  EXPECT_EQ(dlg.Bitmap(), nullptr);
  dlg.show();
  dlg.ApplyButton()->click();
  EXPECT_EQ(dlg.result(), QDialog::Accepted);
  EXPECT_TRUE(e->m_pImage->m_bitmap == Quadrants(20, 20));
  EXPECT_FALSE(e->m_hasClipMask);
}

// The main road: an image, Bitmap > Distortion > Perspective, a corner
// dragged, Appliquer; the image is warped and cut to the quadrilateral;
// Ctrl+Z gives it back, Ctrl+Y warps it again, and the result is saved.
TEST(PerspectiveInTheWindow, ADraggedCornerWarpsTheImageUndoablyAndIsSaved) {
  EditingWindow d("warp_image");
  const RasterImage original = Quadrants(80, 60);
  const auto png = d.box.dir / "quadrants.png";
  ASSERT_EQ(imaging::SaveImage(png, original, imaging::ImageFormat::Png), imaging::CodecError::None);
  EXPECT_EQ(d.app.OpenDocumentFile(png), nullptr);
  ASSERT_EQ(LiveImages(*d.doc).size(), 1u);
  EBitmap* image = LiveImages(*d.doc).front();
  d.Choose(kSelectAll);
  ASSERT_TRUE(image->IsSelected());
  QAction* button = d.BarButton(Bar::kBitmapTools, kPerspective);
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(button->toolTip().isEmpty());

  const auto before = d.doc->StoreToBytes();
  CRect b0;
  image->GetBounds(&b0, FALSE);
  bool opened = false;
  WhenModal<CDlgBmpPerspective>([&](CDlgBmpPerspective* dlg) {
    opened = true;
    const QRect r = dlg->PreviewRect();
    DragOn(dlg, dlg->CornerOnScreen(2), QPoint(r.left() + r.width() * 2 / 3, r.top() + r.height() * 2 / 3));
    dlg->ApplyButton()->click();
  });
  d.Choose(kPerspective);
  ASSERT_TRUE(opened);
  image = LiveImages(*d.doc).front();
  ASSERT_TRUE(image->m_hasClipMask);
  const RasterImage& now = image->m_pImage->m_bitmap;
  EXPECT_FALSE(now == original);
  // The bottom-right corner of the region lies where it was dropped, two
  // thirds across and down the image.
  auto* outline = dynamic_cast<EPath*>(image->m_pClipMask->GetAt(0));
  ASSERT_NE(outline, nullptr);
  const CPoint dropped = outline->m_points[2];
  EXPECT_NEAR(dropped.x, ElemLeft(b0) + (ElemRight(b0) - ElemLeft(b0)) * 2 / 3.0, (ElemRight(b0) - ElemLeft(b0)) / 40.0);
  EXPECT_NEAR(dropped.y, ElemTop(b0) - (ElemTop(b0) - ElemBottom(b0)) * 2 / 3.0, (ElemTop(b0) - ElemBottom(b0)) / 40.0);
  // The top-left pixel stays red, the far corner of the box lies outside
  // the quadrilateral and is white.
  EXPECT_EQ(now.GetPixelColor(1, 1), kQuadrant[0]);
  EXPECT_EQ(now.GetPixelColor(now.Width() - 1, now.Height() - 1), RGB(255, 255, 255));
  EXPECT_GE(d.doc->GetUndoMenuText().Find("Perspective"), 0) << d.doc->GetUndoMenuText().GetString();
  const auto warped = d.doc->StoreToBytes();

  d.frame->activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(d.frame));
  d.view->setFocus();
  d.Key(Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), before);
  EXPECT_TRUE(LiveImages(*d.doc).front()->m_pImage->m_bitmap == original);
  d.Key(Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(d.doc->StoreToBytes(), warped);

  const auto file = d.box.dir / "warped.ovn";
  ASSERT_TRUE(d.doc->OnSaveDocument(CString(file.string())));
  SDoc reopened;
  ASSERT_TRUE(reopened.OnOpenDocument(CString(file.string())));
  ASSERT_EQ(LiveImages(reopened).size(), 1u);
  EBitmap* back = LiveImages(reopened).front();
  EXPECT_TRUE(back->m_hasClipMask);
  EXPECT_TRUE(back->m_pImage->m_bitmap == LiveImages(*d.doc).front()->m_pImage->m_bitmap);
}

// The separation from the main window: each colour model gives its number
// of planes, the choice is remembered for the next time, and Ctrl+Z takes
// the planes away again.
TEST(ColorSeparationInTheWindow, TheChosenModelGivesItsPlanesAndIsRemembered) {
  EditingWindow d("separation");
  const auto png = d.box.dir / "quadrants.png";
  ASSERT_EQ(imaging::SaveImage(png, Quadrants(30, 20), imaging::ImageFormat::Png), imaging::CodecError::None);
  EXPECT_EQ(d.app.OpenDocumentFile(png), nullptr);
  EBitmap* image = LiveImages(*d.doc).front();
  d.Choose(kSelectAll);
  ASSERT_TRUE(image->IsSelected());
  WriteProfileInt("Preference", "ColorSpace", 0);
  WriteProfileInt("Preference", "KeepColor", 0);

  struct Case {
    int model;
    std::size_t planes;
  } cases[] = {{1, 3}, {2, 4}, {0, 3}};
  int previous = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.model);
    const auto before = d.doc->StoreToBytes();
    int shownModel = -1;
    WhenModal<CDlgColorSepare>([&](CDlgColorSepare* dlg) {
      for (int i = 0; i < 3; ++i)
        if (dlg->ModelButton(i)->isChecked()) shownModel = i;
      dlg->ModelButton(c.model)->click();
      dlg->KeepColorButton()->click();
      dlg->AcceptButton()->click();
    });
    d.Choose(kColorSeparation);
    EXPECT_EQ(shownModel, previous);
    previous = c.model;
    EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "ColorSpace", -1)), c.model);
    const auto images = LiveImages(*d.doc);
    ASSERT_EQ(images.size(), 1 + c.planes);
    // With colour kept, the planes are colour pictures.
    for (std::size_t i = 1; i < images.size(); ++i) EXPECT_EQ(images[i]->m_pImage->m_bitmap.BitsPerPixel(), 24);
    d.frame->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(d.frame));
    d.view->setFocus();
    d.Key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(LiveImages(*d.doc).size(), 1u);
    EXPECT_EQ(d.doc->StoreToBytes(), before);
    // The keep-colour button was toggled each time.
    WriteProfileInt("Preference", "KeepColor", 0);
  }
  // Cancel changes neither the drawing nor the remembered model.
  WhenModal<CDlgColorSepare>([&](CDlgColorSepare* dlg) {
    dlg->ModelButton(2)->click();
    dlg->CancelButton()->click();
  });
  d.Choose(kColorSeparation);
  EXPECT_EQ(LiveImages(*d.doc).size(), 1u);
  EXPECT_EQ(static_cast<int>(GetProfileInt("Preference", "ColorSpace", -1)), 0);
}

// The separation's colour-space codes.
TEST(ColorSeparationDialog, ModelsGiveTheirCodes) {
  const int codes[][2] = {{0, 0}, {1, 4}, {2, 1}, {3, 0}, {-1, 0}};
  for (const auto& c : codes) EXPECT_EQ(CDlgColorSepare::CodeOfModel(c[0]), c[1]) << c[0];
}

namespace {

// A placeable metafile of one polyline across one inch.
std::string OneLineMetafile() {
  std::vector<std::uint8_t> wmf = {0xD7, 0xCD, 0xC6, 0x9A, 0, 0, 0, 0, 0, 0, 0xA0, 0x05, 0xA0, 0x05, 0xA0, 0x05, 0, 0, 0, 0};
  std::uint16_t sum = 0;
  for (std::size_t i = 0; i < 20; i += 2) sum ^= static_cast<std::uint16_t>(wmf[i] | (wmf[i + 1] << 8));
  wmf.push_back(static_cast<std::uint8_t>(sum));
  wmf.push_back(static_cast<std::uint8_t>(sum >> 8));
  for (int v : {1, 9, 0x0300, 0, 0, 1, 0, 0, 0, 0}) wmf.push_back(static_cast<std::uint8_t>(v)), wmf.push_back(static_cast<std::uint8_t>(v >> 8));
  wmf.resize(22 + 18);
  for (int v : {8, 0, 0x0325, 2, 0, 0, 1440, 1440, 3, 0, 0})
    wmf.push_back(static_cast<std::uint8_t>(v)), wmf.push_back(static_cast<std::uint8_t>(v >> 8));
  return std::string(wmf.begin(), wmf.end());
}

}  // namespace

// File > Importer > Importer un document with a metafile asks whether to
// open it as vectors: Enter ("&Vectoriel", the default) brings drawing
// elements, Escape ("&Bitmap") an image; the question has no close box.
TEST(VectorOrBitmapInTheWindow, TheAnswerSteersTheMetafileImport) {
  constexpr CommandId kImportDocument = 33167;
  struct Case {
    Qt::Key key;
    bool image;
  } cases[] = {{Qt::Key_Return, false}, {Qt::Key_Escape, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.image ? "bitmap" : "vectors");
    EditingWindow d(c.image ? "wmf_bitmap" : "wmf_vectors");
    const auto file = d.box.dir / "line.wmf";
    std::ofstream(file, std::ios::binary) << OneLineMetafile();
    bool asked = false, closeBox = true;
    WhenModal<QFileDialog>([&](QFileDialog* fd) {
      WhenModal<CDlgWmfToVec>([&](CDlgWmfToVec* q) {
        asked = true;
        closeBox = q->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        QTest::keyClick(q, c.key);
      });
      auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(edit, nullptr);
      edit->setText(QString::fromStdString(file.string()));
      QTest::keyClick(edit, Qt::Key_Return);
    });
    d.Choose(kImportDocument);
    EXPECT_TRUE(asked);
    EXPECT_FALSE(closeBox);
    const auto live = d.Live();
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live[0]->IsBitmap() != 0, c.image);
    if (!c.image) {
      EXPECT_TRUE(live[0]->IsPicture());
    }
  }
}

// File > Exporter to PNG with "24 + Alpha": the transparent-colour choice
// opens on the drawn picture with the page colour listed; a colour picked
// on its preview becomes transparent in the file, the others stay opaque.
TEST(TransparentColoursInTheWindow, APickedColourIsTransparentInTheExportedPng) {
  constexpr CommandId kExport = 33027;
  EditingWindow d("export_alpha");
  RasterImage two;
  two.SetResolution(20, 20);
  two.Create(40, 20, 24);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 40; ++x) two.SetPixelColor(x, y, x < 20 ? RGB(220, 0, 0) : RGB(0, 0, 220));
  const auto png = d.box.dir / "two.png";
  ASSERT_EQ(imaging::SaveImage(png, two, imaging::ImageFormat::Png), imaging::CodecError::None);
  EXPECT_EQ(d.app.OpenDocumentFile(png), nullptr);
  ASSERT_EQ(LiveImages(*d.doc).size(), 1u);

  const auto out = d.box.dir / "sign.png";
  int listedAtStart = 0;
  COLORREF first = 0;
  bool picked = false;
  WhenModal<QFileDialog>([&](QFileDialog* fd) {
    WhenModal<CExportImage>([&](CExportImage* options) {
      WhenModal<CDlgChoixTransparent>([&](CDlgChoixTransparent* t) {
        listedAtStart = t->GetCount();
        first = t->GetColor(0);
        // The red of the preview, pressed and released.
        QWidget* area = t->Picture();
        const QImage shown = area->grab().toImage();
        for (int y = 0; y < shown.height() && !picked; ++y)
          for (int x = 0; x < shown.width() && !picked; ++x)
            if ((shown.pixel(x, y) & 0xFFFFFF) == (qRgb(220, 0, 0) & 0xFFFFFF)) {
              MouseOn(area, QEvent::MouseButtonPress, QPoint(x + 2, y + 2), Qt::LeftButton, Qt::LeftButton);
              MouseOn(area, QEvent::MouseButtonRelease, QPoint(x + 2, y + 2), Qt::LeftButton, Qt::NoButton);
              picked = true;
            }
        t->OkButton()->click();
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
  EXPECT_TRUE(picked);
  EXPECT_EQ(listedAtStart, 1);
  EXPECT_EQ(first, d.doc->m_pageColor);
  ASSERT_TRUE(std::filesystem::exists(out));
  QImage back(QString::fromStdString(out.string()));
  ASSERT_FALSE(back.isNull());
  ASSERT_TRUE(back.hasAlphaChannel());
  int red = 0, blue = 0, redOpaque = 0, blueClear = 0;
  for (int y = 0; y < back.height(); ++y)
    for (int x = 0; x < back.width(); ++x) {
      const QRgb c = back.pixel(x, y);
      if (qRed(c) == 220 && qBlue(c) == 0) {
        ++red;
        if (qAlpha(c) != 0) ++redOpaque;
      }
      if (qBlue(c) == 220 && qRed(c) == 0) {
        ++blue;
        if (qAlpha(c) != 255) ++blueClear;
      }
    }
  EXPECT_GT(red, 0);
  EXPECT_GT(blue, 0);
  EXPECT_EQ(redOpaque, 0);
  EXPECT_EQ(blueClear, 0);
  // The page colour is transparent too.
  EXPECT_EQ(qAlpha(back.pixel(0, 0)), 0);
}
