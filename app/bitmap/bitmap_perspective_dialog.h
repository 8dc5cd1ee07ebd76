// "Perspective": the four corners of an image are dragged over a scaled
// copy of it; the copy shows the picture warped onto the quadrilateral, and
// "Appliquer" warps the image itself, cuts it out along the quadrilateral
// and fits the element to the quadrilateral's box, as one undo step.
#pragma once

#include <QDialog>
#include <QImage>
#include <vector>

#include "platform/gfx/raster_image.h"

class EBitmap;
class SDoc;
class CProgressSink;
class QPushButton;
class QFrame;

namespace pavrino::app {

class CDlgBmpPerspective : public QDialog {
 public:
  // doc receives the undo step (may be null: no undo step then).
  explicit CDlgBmpPerspective(SDoc* doc, QWidget* parent = nullptr);
  ~CDlgBmpPerspective() override;

  // Takes the image only when it is a live, selected image element.
  void SetBitmap(EBitmap* image);
  EBitmap* Bitmap() const { return m_image; }

  // The corners as (row fraction, column fraction) pairs of corners 0 to 3:
  // top-left, top-right, bottom-right, bottom-left of the picture.
  const double* Corners() const { return m_corners; }
  // Where the scaled picture is shown (client pixels, right and bottom
  // edges excluded) and where corner k sits on screen.
  QRect PreviewRect() const { return m_previewRect; }
  QPoint CornerOnScreen(int k) const;
  // 1 to 4 for the corner whose handle holds the point, 0 for none.
  int HitTestCorner(int x, int y) const;
  int DraggedCorner() const { return m_dragged; }

  QPushButton* ApplyButton() const { return m_apply; }
  QPushButton* QuitButton() const { return m_quit; }
  QPushButton* PreviewButton() const { return m_previewButton; }
  bool PreviewOn() const { return m_previewOn; }

  // Warps the element's picture onto the quadrilateral of the corners, makes
  // the quadrilateral its region, crops the picture to the quadrilateral's
  // box and places the element on that box; one undo step in doc when the
  // image undo is on. False, with nothing changed, when the warp refuses the
  // picture's depth or the corners, or was cancelled.
  static bool ApplyWarp(SDoc* doc, EBitmap& image, const double corners[8], CProgressSink* progress);
  // The rows of a picture packed top row first (bytes per row rounded up).
  static std::vector<BYTE> PackedRows(const RasterImage& image, int* bytesPerRow);

  void accept() override;
  void reject() override;

 protected:
  void paintEvent(QPaintEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void Init();
  void MoveDraggedCorner(QPoint p);
  void RebuildWarpedPreview();
  void OnPreviewClicked();
  void Release();

  double m_corners[8] = {0, 0, 0, 1, 1, 1, 1, 0};
  int m_radius = 3;
  int m_dragged = 0;
  QRect m_previewRect;
  EBitmap* m_image = nullptr;
  SDoc* m_doc;
  RasterImage m_preview;  // the picture scaled to the preview rectangle
  QImage m_warped;        // the scaled picture warped onto the corners
  bool m_previewOn = true;
  QFrame* m_frame;
  QPushButton* m_apply;
  QPushButton* m_quit;
  QPushButton* m_previewButton;
};

}  // namespace pavrino::app
