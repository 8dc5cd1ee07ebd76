// A drawing window holding one imported picture, and what the picture tests
// read of it: its pixels, the client point of a place on it and the colour
// the view shows there.
#pragma once

#include <QPushButton>
#include <QColor>
#include <optional>
#include <filesystem>
#include <vector>

#include "app/bitmap/image_commands.h"
#include "app/testing/editing_window.h"
#include "platform/imaging/image_codec.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/widgets/insert_image_dialog.h"

namespace pavrino::app::testing {

using PictureRows = std::vector<std::vector<COLORREF>>;

// The pixels of a picture, top row first.
inline PictureRows PixelsOf(const EBitmap* image) {
  const RasterImage& img = image->m_pImage->m_bitmap;
  PictureRows rows(img.Height(), std::vector<COLORREF>(img.Width()));
  for (int y = 0; y < img.Height(); ++y)
    for (int x = 0; x < img.Width(); ++x) rows[y][x] = img.GetPixelColor(x, y);
  return rows;
}

// The topmost live picture of a drawing, or null.
inline EBitmap* TopmostLiveImage(const SDoc& doc) {
  EBitmap* found = nullptr;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsBitmap()) found = static_cast<EBitmap*>(e);
  return found;
}

// A picture file of the rows (top first) at 10 pixels an inch.
inline std::filesystem::path WritePicture(const std::filesystem::path& path, const PictureRows& rows) {
  RasterImage img;
  img.SetResolution(10, 10);
  img.Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 24);
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x) img.SetPixelColor(int(x), int(y), rows[y][x]);
  EXPECT_EQ(imaging::SaveImage(path, img, imaging::ImageFormat::Png), imaging::CodecError::None);
  return path;
}

// Inserts the picture file through the Bitmap menu's "Insérer une image...",
// its dialog answered with Open then OK, and shows the whole page; the
// picture inserted.
inline EBitmap* InsertPictureFromMenu(EditingWindow& w, const std::filesystem::path& file) {
  WhenModal<CDlgInsertImage>([file](CDlgInsertImage* d) {
    d->SetFileChooser([file](QWidget*) { return std::optional<std::filesystem::path>(file); });
    d->Button(CDlgInsertImage::kOpen)->click();
    d->Button(CDlgInsertImage::kOk)->click();
  });
  w.Choose(cmd::kInsertImage);
  EBitmap* image = nullptr;
  for (SElem* e : w.Live())
    if (e->IsBitmap()) image = static_cast<EBitmap*>(e);
  w.view->View().OnZoomAll();
  w.view->RedrawAll();
  return image;
}

// A drawing window into which a picture of the rows was imported through the
// program's own import; the view has the focus.
struct PictureWindow : EditingWindow {
  PictureWindow(const char* name, const PictureRows& rows) : EditingWindow(name) {
    ScopedMessageRecorder quiet;
    EXPECT_TRUE(ImportImageIntoChild(child, WritePicture(box.dir / "picture.png", rows)));
    image = TopmostLiveImage(*doc);
    frame->activateWindow();
    view->setFocus();
  }
  // The client point of a fraction (0..1 from the left, 0..1 from the top)
  // of the picture's bounds.
  QPoint At(double fx, double fy) {
    CRect b;
    TopmostLiveImage(*doc)->GetBounds(&b, FALSE);
    const CPoint p = view->View().DocToDev(static_cast<int>(b.left + fx * (b.right - b.left)),
                                           static_cast<int>(b.bottom - fy * (b.bottom - b.top)));
    return QPoint(p.x, p.y);
  }
  // The colour the view shows at a client point.
  COLORREF Shown(QPoint p) {
    view->RedrawAll();
    const QRgb c = view->BackBuffer().pixel(p);
    return RGB(qRed(c), qGreen(c), qBlue(c));
  }
  EBitmap* image = nullptr;
};

}  // namespace pavrino::app::testing
