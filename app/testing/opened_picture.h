// A picture file opened with File Open in the main window: a new drawing
// holding the picture as its one image, shown in the drawing's view. The
// starting point of the window tests of the image commands.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QMouseEvent>
#include <filesystem>

#include "app/shell/application.h"
#include "app/shell/child_frame.h"
#include "app/shell/sdoc_document.h"
#include "document/doc.h"
#include "app/testing/gui_support.h"
#include "platform/imaging/image_codec.h"
#include "raster/bitmap.h"
#include "view/view_widget.h"

namespace pavrino::app::testing {

struct OpenedPicture {
  // The picture is written to `bmp` as a BMP file, then opened from it.
  OpenedPicture(const std::filesystem::path& bmp, const RasterImage& picture) {
    EXPECT_EQ(imaging::SaveImage(bmp, picture, imaging::ImageFormat::Bmp), imaging::CodecError::None);
    EXPECT_TRUE(app.InitInstance(Quiet()));
    child = app.OpenDocumentFile(bmp);
    if (!child || !child->DrawingView()) {
      ADD_FAILURE() << bmp << " opened no drawing";
      return;
    }
    widget = child->DrawingView();
    QApplication::processEvents();
    for (SElem* e : Doc().m_elements)
      if (e->IsBitmap() && !e->m_erased) {
        image = static_cast<EBitmap*>(e);
        break;
      }
  }
  SDoc& Doc() const { return static_cast<SDocDocument&>(child->Document()).Doc(); }
  // A left click at a point of the view: the button pressed and released.
  void Click(QPointF at) const {
    QMouseEvent press(QEvent::MouseButtonPress, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, widget->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
  }
  // A click on the middle of the picture, as the selection tool picks it.
  void ClickOnImage() const {
    CRect bounds;
    image->GetBounds(&bounds, FALSE);
    const CPoint at = widget->View().DocToDev((bounds.left + bounds.right) / 2, (bounds.top + bounds.bottom) / 2);
    Click(QPointF(at.x, at.y));
  }

  COstravineApp app;
  CChildFrame* child = nullptr;
  SViewWidget* widget = nullptr;
  EBitmap* image = nullptr;  // the picture; null when the file did not open
};

}  // namespace pavrino::app::testing
