/*
 * Turns the selected elements into a picture and hands it to the vectorising tool, which traces it
 * back into paths. The cut conversion enlarges the selection in the document itself, draws it,
 * traces the image, then shrinks the outlines and puts the sources back from copies. The double
 * line leaves the selection at its size and lets the resolution alone decide the pixel count. Both
 * work through the document's selection, so the order of steps matters: which elements are
 * selected at a given moment decides what the next scaling, move or pen change touches.
 */
#include "raster/commands/selection_trace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "document/doc.h"
#include "document/doc_util.h"
#include "document/draw_pass.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/imaging/raster_ops.h"
#include "raster/bitmap.h"
#include "raster/commands/selection_image.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "view/view.h"

namespace {

constexpr int kCutResolution = 300;  // pixels per inch of the cut conversion
constexpr int kCutBorder = 10;       // empty pixels round its image
constexpr int kTracedCopyGap = 10000;  // the traced copy lies an inch right
constexpr int kDoubleLineGap = 1000;   // the double line's image, a tenth
// Factors this small (only for enormous selections) leave the size alone.
constexpr double kNoScale = 0.001;

bool Suspend(SView* view, bool on) {
  if (view) view->m_drawingSuspended = on ? 1 : 0;
  return on;
}

// The selection as it was before the conversion scaled it. Scaled up and
// down again its points are rounded twice and may move by a unit, so each
// element takes its own state back at the end, keeping only what the
// conversion changed on purpose: the selection and the tag.
class KeptSource {
 public:
  // Holds plain pointers to the elements and owns only the clones, so the elements must outlive
  // this object. An element that yields no clone is left out and keeps whatever the scaling did to
  // it.
  explicit KeptSource(const SDoc& doc) {
    for (SElem* e : doc.m_elements)
      if (docutil::IsLive(e) && e->IsSelected())
        if (SElem* copy = e->Clone()) kept_.emplace_back(e, std::unique_ptr<SElem>(copy));
  }
  void Restore() {
    for (auto& [element, copy] : kept_) {
      // Both values are read before CopyFrom and written back after it, so those of the older copy
      // cannot win.
      const BOOL selected = element->IsSelected();
      const int tag = element->m_classIndices[0];
      element->CopyFrom(copy.get());
      element->Select(selected);
      element->m_classIndices[0] = tag;
    }
  }

 private:
  std::vector<std::pair<SElem*, std::unique_ptr<SElem>>> kept_;
};

}  // namespace

int CutConversionSide(int quality) { return quality * 80000; }

double CutConversionFactor(int quality, int width, int height) {
  const int larger = std::max(std::abs(width), std::abs(height));
  // At quality 2 a selection of 20000 by 5000 gives 160000 / 20000 = 8.
  return static_cast<double>(CutConversionSide(quality)) / (larger == 0 ? 1 : larger);
}

bool ConvertSelectionForCut(SDoc& doc, SView* view, int quality, bool superposition, RenderProgress* progress) {
  const CRect source = doc.GetSelectionBounds(true, 1, true);
  // Only four zeros count as no selection. A vertical line has width 0 but passes, and its height
  // then sets the factor. Leaving here comes before the view is suspended, so nothing has to be
  // undone.
  if (source.left == 0 && source.top == 0 && source.right == 0 && source.bottom == 0) return false;
  if (view) view->DiscardTracker();
  Suspend(view, true);
  const double factor = CutConversionFactor(quality, source.right - source.left, source.bottom - source.top);
  const bool scaled = factor > kNoScale;
  std::unique_ptr<KeptSource> kept;
  // The copies must be taken before the scaling, or Restore would bring back the enlarged state.
  if (scaled) kept = std::make_unique<KeptSource>(doc);
  if (scaled) doc.ScaleSelection(factor, 0);
  SelectionImageOptions o;
  o.xResolution = o.yResolution = kCutResolution;
  o.borderX = o.borderY = kCutBorder;
  o.bitsPerPixel = 24;
  // The source is deselected once its image exists: the traced outlines are
  // then the whole selection.
  std::unique_ptr<SElem> image(ConvertSelectionToBitmap(&doc, view, false, o, true, progress));
  // Without an image there is nothing to trace, and the copies alone bring the sources back to
  // their size.
  if (!image) {
    if (kept) kept->Restore();
  } else {
    TakeColBmpTool().VectorizeBitmap(true, view, static_cast<EBitmap*>(image.get()));
    // The outlines are shrunk by the inverse, 1/8 for a factor of 8. The sources are no longer
    // selected, so they stay enlarged until Restore.
    if (scaled) doc.ScaleSelection(1.0 / factor, 0);
    doc.MoveSelectionTo(view, source.right + kTracedCopyGap, source.top, true);
    // Has to run before SelectTagged, while the selection still consists of the traced outlines
    // and not of the user's elements.
    if (superposition) ApplySuperposition(doc);
    doc.SelectTagged();
    // Restore keeps the selection flag and tag it finds, so it comes after SelectTagged has
    // settled both.
    if (kept) kept->Restore();
    image.reset();
  }
  Suspend(view, false);
  if (view) view->InvalidateArea(nullptr, TRUE);
  return true;
}

// Compares each selected path with all the others. Only pens are written while the fills are
// compared, so a path already treated does not change the colour test of a later one.
void ApplySuperposition(SDoc& doc) {
  const auto selectedPath = [](SElem* e) { return docutil::IsLive(e) && e->IsSelected() && e->IsPath(); };
  const SElemList& list = doc.m_elements;
  for (auto i = list.begin(); i != list.end(); ++i) {
    auto* a = dynamic_cast<EPath*>(*i);
    if (!a || !selectedPath(a) || a->m_points.empty()) continue;
    CRect r;
    a->GetBounds(&r, FALSE);
    const CPoint first = a->m_points.front();
    EPath* chosen = nullptr;
    bool sameFill = false;
    int chosenWidth = 0, chosenHeight = 0;
    for (auto j = list.begin(); j != list.end(); ++j) {
      auto* o = dynamic_cast<EPath*>(*j);
      if (j == i || !o || !selectedPath(o)) continue;
      CRect b;
      o->GetBounds(&b, FALSE);
      if (!SCalcul::RectInsideRect(r.left, r.top, r.right, r.bottom, b.left, b.top, b.right, b.bottom)) continue;
      if (!o->ContainsPointByRay(first.x, first.y)) continue;
      const int width = std::abs(b.right - b.left), height = std::abs(b.bottom - b.top);
      if (!chosen) {
        sameFill = o->GetBrushColor() == a->GetBrushColor();
      } else if (!(height < chosenHeight && width < chosenWidth)) {
        // A later candidate must be smaller in both directions to take over: after one of 100 by
        // 100, one of 50 by 120 is passed over.
        continue;
      }
      chosen = o;
      chosenWidth = width;
      chosenHeight = height;
    }
    if (chosen && sameFill) {
      a->SetPenColor(chosen->GetBrushColor(), 0);
      a->SetPenStyle(0, 0);
    }
  }
}

int DoubleLineMargin(int widestPen, int resolution) {
  // A pen of 500 units at 300 pixels per inch gives 15 + 12 = 27 pixels.
  return static_cast<int>(widestPen / 10000.0 * resolution + 12);
}

bool MakeDoubleLine(SDoc& doc, SView* view, int resolution, RenderProgress* progress) {
  CRect bounds = doc.GetSelectionBounds(true, 1, true);
  const int margin = DoubleLineMargin(doc.GetMaxSelectedPathWidth(), resolution);
  if (bounds.IsRectEmpty() || bounds.IsRectNull()) return false;
  if (resolution <= 0) return false;
  // 20000 units at 300 pixels per inch with a margin of 27 give 600 + 54 = 654 pixels. The sizes
  // stay in double until the limits below have passed them, so a huge selection is refused and
  // does not overflow an int.
  const double width = std::floor((bounds.right - bounds.left) / 10000.0 * resolution + 2.0 * margin);
  const double height = std::floor((bounds.bottom - bounds.top) / 10000.0 * resolution + 2.0 * margin);
  if (width < 1 || height < 1 || width > imaging::kMaxSide || height > imaging::kMaxSide ||
      width * height > static_cast<double>(imaging::kMaxResultPixels))
    return false;
  auto image = std::make_unique<EBitmap>();
  RasterImage& pixels = image->m_pImage->m_bitmap;
  if (!pixels.Create(static_cast<int>(width), static_cast<int>(height), 24, ColorOrder::BGR, VIEW_TOP_LEFT))
    return false;
  pixels.SetResolution(resolution, resolution);
  if (!pixels.Fill(doc.m_pageColor)) return false;
  if (view) view->DiscardTracker();
  if (!RenderSelectionBitmap(doc, progress, &pixels, bounds.left, bounds.top, bounds.right, bounds.bottom, margin,
                             margin))
    return false;
  if (pixels.ViewPerspective() != VIEW_TOP_LEFT) pixels.ChangeViewPerspective(VIEW_TOP_LEFT);
  pixels.ChangeColorResolution(1);
  image->m_pImage->m_pixelSize = CSize(pixels.Width(), pixels.Height());
  // The margin goes back into document units, 27 pixels at 300 per inch being 900, so that the
  // placed image covers the drawn area at its true scale.
  const int grow = static_cast<int>(static_cast<double>(margin) / resolution * 10000.0);
  bounds.InflateRect(grow, grow);
  image->SetPlacement(bounds);
  image->Select(TRUE);
  CRect placed;
  image->GetBounds(&placed, FALSE);
  image->Move(placed.left, ElemTop(placed), bounds.right + kDoubleLineGap, ElemTop(bounds));
  image->RecalcBounds(TRUE);
  SToolTakeColBmp& tool = TakeColBmpTool();
  tool.m_mode = SToolTakeColBmp::kAutomatic;
  // The tool only borrows the image, which is freed when this function returns.
  tool.VectorizeBitmap(false, view, image.get());
  return true;
}
