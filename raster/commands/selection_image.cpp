#include "raster/commands/selection_image.h"

#include <memory>

#include "document/doc.h"
#include "document/draw_pass.h"
#include "geometry/scalcul.h"
#include "platform/imaging/raster_ops.h"
#include "platform/profile.h"
#include "raster/bitmap.h"
#include "view/view.h"

void SelectionImageSize(int docWidth, int docHeight, const SelectionImageOptions& o, int* width, int* height) {
  const double w = docWidth / 10000.0 * o.xResolution + 2.0 * o.borderX;
  const double h = docHeight / 10000.0 * o.yResolution + 2.0 * o.borderY;
  *width = SCalcul::Round(w);
  *height = SCalcul::Round(h);
}

SElem* ConvertSelectionToBitmap(SDoc* doc, SView* view, bool add, const SelectionImageOptions& o, bool deselect,
                                RenderProgress* progress) {
  if (!doc) return nullptr;
  CRect sel = doc->GetSelectionBounds(true, 1, true);
  sel.NormalizeRect();
  if (sel.Width() == 0 || sel.Height() == 0) return nullptr;
  if (view) view->DiscardTracker();

  SElem* result = nullptr;
  int width = 0, height = 0;
  SelectionImageSize(sel.Width(), sel.Height(), o, &width, &height);
  auto image = std::make_unique<EBitmap>();
  RasterImage& pixels = image->m_pImage->m_bitmap;
  // A size the imaging code refuses makes no image (nor a huge allocation).
  const bool made = width >= 1 && height >= 1 && width <= imaging::kMaxSide && height <= imaging::kMaxSide &&
                    static_cast<long long>(width) * height <= imaging::kMaxResultPixels &&
                    pixels.Create(width, height, 24, ColorOrder::BGR, VIEW_TOP_LEFT);
  if (made) {
    pixels.SetResolution(o.xResolution, o.yResolution);
    WriteProfileInt("Preference", "LastExportResolutionX", o.xResolution);
    WriteProfileInt("Preference", "LastExportResolutionY", o.yResolution);
    WriteProfileInt("Preference", "LastExportBordureX", o.borderX);
    WriteProfileInt("Preference", "LastExportBordureY", o.borderY);
    WriteProfileInt("Preference", "LastExportBitPerPixel", o.bitsPerPixel);
    if (pixels.Fill(doc->m_pageColor) &&
        RenderSelectionBitmap(*doc, progress, &pixels, sel.left, sel.top, sel.right, sel.bottom, o.borderX,
                              o.borderY)) {
      if (pixels.ViewPerspective() != VIEW_TOP_LEFT) pixels.ChangeViewPerspective(VIEW_TOP_LEFT);
      if (o.bitsPerPixel < 16 && o.bitsPerPixel > 0) pixels.ChangeColorResolution(o.bitsPerPixel);
      image->m_pImage->m_pixelSize = CSize(pixels.Width(), pixels.Height());
      // The placement covers the borders too; no resolution counts as 100.
      const double rx = o.xResolution ? o.xResolution : 100.0, ry = o.yResolution ? o.yResolution : 100.0;
      const int gx = static_cast<int>(o.borderX / rx * 10000.0), gy = static_cast<int>(o.borderY / ry * 10000.0);
      const CRect grown(sel.left - gx, sel.top - gy, sel.right + gx, sel.bottom + gy);
      image->SetPlacement(grown);
      if (deselect) doc->DeselectAll(view);
      image->Select(TRUE);
      image->m_pImage->m_title = "Rip";
      CRect b;
      image->GetBounds(&b, FALSE);
      image->Move(b.left, ElemTop(b), grown.right + 1000, ElemTop(grown));
      image->RecalcBounds(TRUE);
      if (add) {
        EBitmap* placed = image.release();
        doc->AddElement(placed, true);
        CRect area;
        placed->GetBounds(&area, TRUE);
        doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
      } else {
        result = image->Clone();
      }
    }
  }
  doc->InvalidateSelectionBounds(view);
  return result;
}
