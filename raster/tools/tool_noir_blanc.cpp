/*
 * Turns two samples clicked on one picture into a contrast stretch of its pixels. OnLButtonDown
 * keeps the picture in m_target and the first sample in m_white; the second sample goes to
 * m_black, and Stretch then rewrites the pixels in place through StretchValue. m_nextIsWhite says
 * which sample the next click gives, and OnMouseMove picks the status prompt from it. A click that
 * misses the target takes no sample and leaves the pair as it was.
 */
#include "raster/tools/tool_noir_blanc.h"

#include "document/doc.h"
#include "raster/bitmap.h"
#include "raster/tools/raster_tool.h"
#include "view/view.h"

STool_Noir_Blanc::STool_Noir_Blanc() : STool(kToolBlackWhite) {}

STool_Noir_Blanc& BlackWhiteTool() {
  EnsureRasterToolsRegistered();
  return *static_cast<STool_Noir_Blanc*>(FindTool(kToolBlackWhite));
}

// With b = 50 and w = 200, a v of 125 gives 75 / 150 * 255 = 127.5, cut to 127. The order of the
// tests keeps the division sound: when w is not above b, one of the two returns catches v, so w -
// b is positive below them.
int STool_Noir_Blanc::StretchValue(int v, int b, int w) {
  if (v <= b) return 0;
  if (v >= w) return 255;
  return static_cast<int>(static_cast<double>(v - b) / (w - b) * 255.0);
}

void STool_Noir_Blanc::Stretch(EBitmap* image, COLORREF black, COLORREF white) {
  RasterImage& img = image->m_pImage->m_bitmap;
  for (int column = 0; column < img.Width(); ++column)
    for (int row = 0; row < img.Height(); ++row) {
      const COLORREF c = img.GetPixelColor(column, row);
      const int r = StretchValue(GetRValue(c), GetRValue(black), GetRValue(white));
      const int g = StretchValue(GetGValue(c), GetGValue(black), GetGValue(white));
      const int b = StretchValue(GetBValue(c), GetBValue(black), GetBValue(white));
      img.SetPixelColor(column, row, RGB(r, g, b));
    }
}

COLORREF STool_Noir_Blanc::Sample(SView* view, int x, int y) const {
  auto* image = static_cast<EBitmap*>(m_target);
  const RasterImage& img = image->m_pImage->m_bitmap;
  int r = 0, g = 0, b = 0, n = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const bool centre = dx == 0 && dy == 0;
      // The centre is counted without a hit test, so n is at least 1 for the divisions at the end.
      // A neighbour off the target is left out of both the sums and n, so it does not pull the
      // average at an edge.
      if (!centre && !m_target->HitTest(view, x + dx, y + dy, 0)) continue;
      const CPoint p = rastertool::ClientToPixel(view, image, x + dx, y + dy);
      const COLORREF c = img.GetPixelColor(p.x, p.y);
      r += GetRValue(c);
      g += GetGValue(c);
      b += GetBValue(c);
      ++n;
    }
  return RGB(r / n, g / n, b / n);
}

void STool_Noir_Blanc::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  // A target erased or deleted since the first click is forgotten, with its
  // white point: the click starts a new pair.
  if (m_target) {
    // m_target may point to a deleted element, so it is only compared with the document's pointers
    // here; m_erased is read through e, which the document still lists.
    bool live = false;
    if (doc)
      for (SElem* e : doc->m_elements) live = live || (e == m_target && !e->m_erased);
    if (!live) {
      m_target = nullptr;
      m_nextIsWhite = 1;
    }
  }
  if (!m_target) m_target = rastertool::FindFirstImageFromTop(view, x, y, false);
  if (m_target && m_target->HitTest(view, x, y, 0)) {
    auto* image = static_cast<EBitmap*>(m_target);
    const COLORREF sample = Sample(view, x, y);
    if (m_nextIsWhite) {
      m_white = sample;
    } else {
      m_black = sample;
      // Kept for undo whatever the image-undo setting.
      rastertool::RecordImageChange(doc, image, kStrUndoBlackWhite, true);
      {
        rastertool::OrientationGuard guard(image);
        rastertool::WaitCursor wait;
        Stretch(image, m_black, m_white);
      }
      rastertool::InvalidateElement(doc, view, image);
      m_target = nullptr;
    }
    // Flipped only after a sample was taken. After the black point it returns to 1 while m_target
    // is null, so the next click starts a new pair.
    m_nextIsWhite = !m_nextIsWhite;
  }
  STool::OnLButtonDown(view, dc, flags, x, y);
}

void STool_Noir_Blanc::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (rastertool::GetHooks().statusPrompt) rastertool::GetHooks().statusPrompt(m_nextIsWhite ? kStrPickWhite : kStrPickBlack);
  STool::OnMouseMove(view, dc, flags, x, y);
}
