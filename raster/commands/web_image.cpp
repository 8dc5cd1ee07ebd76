/*
 * Renders a document's selection as a smooth 24-bit picture and, separately, turns a relative
 * image path into a file under the web folder. Rendering measures the selection, works out the
 * doubled pixel size, draws into a local bitmap and halves it. The caller's image is replaced only
 * once every step has succeeded.
 */
#include "raster/commands/web_image.h"

#include <algorithm>

#include "document/doc.h"
#include "document/draw_pass.h"
#include "geometry/scalcul.h"
#include "platform/imaging/raster_ops.h"

// One inch at 96 dpi with a border of 5 gives 192 + 10 = 202 pixels, delivered as 101.
void WebImageRenderSize(int docWidth, int docHeight, const WebImageOptions& o, int* width, int* height) {
  *width = SCalcul::Round(docWidth / 10000.0 * o.dpi * 2.0 + 2.0 * o.borderX);
  *height = SCalcul::Round(docHeight / 10000.0 * o.dpi * 2.0 + 2.0 * o.borderY);
}

bool RenderWebImage(SDoc& doc, const WebImageOptions& o, RasterImage& image, CRect* selection,
                    RenderProgress* progress) {
  CRect sel = doc.GetSelectionBounds(true, 0, false);
  sel.NormalizeRect();
  // Written before the checks, so the caller gets the rectangle even when the result is false.
  if (selection) *selection = sel;
  if (sel.Width() == 0 || sel.Height() == 0 || o.dpi <= 0) return false;
  int width = 0, height = 0;
  WebImageRenderSize(sel.Width(), sel.Height(), o, &width, &height);
  // A side below 2 would halve to 0. The product is taken in 64 bits so that it cannot overflow
  // before the comparison.
  if (width < 2 || height < 2 || width > imaging::kMaxSide || height > imaging::kMaxSide ||
      static_cast<long long>(width) * height > imaging::kMaxResultPixels)
    return false;
  // Drawn at twice the resolution instead of scaling the document up and
  // back: the same pixels, and the drawing's geometry is never touched.
  RasterImage big;
  if (!big.Create(width, height, 24, ColorOrder::BGR, VIEW_TOP_LEFT)) return false;
  big.SetResolution(2 * o.dpi, 2 * o.dpi);
  if (!big.Fill(doc.m_pageColor)) return false;
  // The borders are passed undoubled, so a border of 4 ends up 2 pixels wide after halving.
  if (!RenderSelectionBitmap(doc, progress, &big, sel.left, sel.top, sel.right, sel.bottom, o.borderX, o.borderY))
    return false;
  if (big.ViewPerspective() != VIEW_TOP_LEFT) big.ChangeViewPerspective(VIEW_TOP_LEFT);
  // Whole division: an odd side loses its half pixel.
  if (!imaging::Resize(big, width / 2, height / 2, true)) return false;
  big.SetResolution(o.dpi, o.dpi);
  image = std::move(big);
  return true;
}

std::filesystem::path WebImageFile(const std::filesystem::path& webFolder, const std::filesystem::path& imagePath) {
  if (imagePath.empty() || imagePath.is_absolute() || imagePath.has_root_name() || imagePath.has_root_directory())
    return {};
  // Normalising first resolves inner "..": "Images/../Web.jpg" becomes "Web.jpg" and fails the
  // folder test.
  const std::filesystem::path rel = imagePath.lexically_normal();
  auto it = rel.begin();
  if (it == rel.end() || *it != "Images") return {};
  ++it;
  if (it == rel.end()) return {};
  // A trailing slash leaves an empty last component, so "Images/" is refused here.
  for (; it != rel.end(); ++it)
    if (*it == ".." || *it == "." || it->empty()) return {};
  if (!rel.has_filename()) return {};
  return webFolder / rel;
}
