/*
 * Finds the picture under a client point for the raster tools, and gives them the steps around a
 * change: undo record, row order, repaint and coordinate conversion. The searches read the
 * document's element list, in which later elements lie on top, and skip erased ones. They differ
 * in what a group under the point does: some refuse with a message, others pass over it. A null
 * view or a view with no document ends a search quietly.
 */
#include "raster/tools/raster_tool.h"

#include <algorithm>
#include <cmath>

#include "document/doc.h"
#include "elements/shapes/template.h"
#include "platform/message.h"
#include "raster/bitmap.h"
#include "raster/picture.h"
#include "view/view.h"

namespace rastertool {

namespace {

bool IsLiveImage(SElem* e) { return e && !e->m_erased && e->IsBitmap(); }
bool IsLiveGroup(SElem* e) { return e && !e->m_erased && e->IsPicture(); }
bool Hit(SView* view, SElem* e, int x, int y) { return e->HitTest(view, x, y, 0) != 0; }

void RefuseGroup() { AfxMessageBox(kStrGroupRefused, MB_OK); }

}  // namespace

// Scans the whole list upwards and keeps the last image hit. A group under the point refuses the
// click even when it lies below the image.
EBitmap* FindTopmostImage(SView* view, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return nullptr;
  EBitmap* candidate = nullptr;
  for (SElem* e : doc->m_elements) {
    if (IsLiveGroup(e) && Hit(view, e, x, y)) {
      RefuseGroup();
      return nullptr;
    }
    if (IsLiveImage(e) && Hit(view, e, x, y)) candidate = static_cast<EBitmap*>(e);
  }
  return candidate;
}

// Walks down from the top and stops at the first image, so a group matters only if it lies above
// that image, and only with stopAtGroup set.
EBitmap* FindFirstImageFromTop(SView* view, int x, int y, bool stopAtGroup) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return nullptr;
  for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend(); ++it) {
    SElem* e = *it;
    if (IsLiveImage(e) && Hit(view, e, x, y)) return static_cast<EBitmap*>(e);
    if (stopAtGroup && IsLiveGroup(e) && Hit(view, e, x, y)) {
      RefuseGroup();
      return nullptr;
    }
  }
  return nullptr;
}

// The topmost live element under the point decides alone: if it is neither an image nor an opened
// template holding one, the result is null without a message, even if an image lies beneath.
EBitmap* ImageOnTop(SView* view, int x, int y, bool openTemplates) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return nullptr;
  for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend(); ++it) {
    SElem* e = *it;
    if (e->m_erased || !Hit(view, e, x, y)) continue;
    if (e->IsBitmap()) return static_cast<EBitmap*>(e);
    if (openTemplates && e->IsTemplate()) {
      SElem* inner = static_cast<CTemplate*>(e)->m_content;
      if (inner && inner->IsBitmap() && Hit(view, inner, x, y)) return static_cast<EBitmap*>(inner);
    }
    return nullptr;
  }
  return nullptr;
}

namespace {

bool HoldsPicture(EPicture* group) {
  for (SElem* c : group->m_children) {
    if (!c || c->m_erased) continue;
    if (c->IsBitmap()) return true;
    // Groups nest, so a picture several levels down still counts.
    if (c->IsPicture() && HoldsPicture(static_cast<EPicture*>(c))) return true;
  }
  return false;
}

}  // namespace

EBitmap* PictureClickedOrExplain(SView* view, int x, int y, UINT noPicturePrompt) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return nullptr;
  // Passing false keeps this search silent, so the user sees at most one message: the group
  // refusal or the caller's prompt.
  if (EBitmap* image = FindFirstImageFromTop(view, x, y, false)) return image;
  for (SElem* e : doc->m_elements)
    if (IsLiveGroup(e) && Hit(view, e, x, y) && HoldsPicture(static_cast<EPicture*>(e))) {
      // Breaking the group frees the picture for the tool.
      RefuseGroup();
      return nullptr;
    }
  AfxMessageBox(noPicturePrompt, MB_OK);
  return nullptr;
}

// Images are visited from the bottom up. False means a group stopped the walk, but images below it
// have already been visited, so the caller can't take false as nothing done.
bool ForEachImageUnder(SView* view, int x, int y, const std::function<void(EBitmap*)>& visit) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return true;
  // The visitor may change the list (an undo copy is not added to it, but be
  // safe): walk a snapshot.
  const std::vector<SElem*> elements(doc->m_elements.begin(), doc->m_elements.end());
  // The snapshot holds bare pointers: the visitor may add to or reorder the list, but must not
  // delete an element still to come.
  for (SElem* e : elements) {
    if (IsLiveGroup(e) && Hit(view, e, x, y)) {
      RefuseGroup();
      return false;
    }
    if (IsLiveImage(e) && Hit(view, e, x, y)) visit(static_cast<EBitmap*>(e));
  }
  return true;
}

OrientationGuard::OrientationGuard(EBitmap* image) : m_image(image) {
  if (m_image && m_image->m_pImage) m_view = m_image->m_pImage->m_bitmap.ViewPerspective();
}

// True means the rows really were reordered. A missing image, an unallocated bitmap or an order
// that already matches gives false.
bool OrientationGuard::Restore() {
  if (!m_image || !m_image->m_pImage) return false;
  RasterImage& img = m_image->m_pImage->m_bitmap;
  if (!img.IsAllocated() || img.ViewPerspective() == m_view) return false;
  // The rows go back to the remembered order with the picture unchanged.
  return img.ChangeViewPerspective(m_view);
}

void RecordImageChange(SDoc* doc, EBitmap* image, UINT label, bool alwaysRecord, bool markModified) {
  if (!doc || !image) return;
  // With the setting at 0 it is raised to 1 for this one call and then put back. A positive
  // setting needs no help and takes the plain branch.
  if (alwaysRecord && g_nbImageUndo <= 0) {
    // This step is kept whatever the image-undo setting says.
    const int saved = g_nbImageUndo;
    g_nbImageUndo = 1;
    doc->SaveElementForUndo(image, false, label, true);
    g_nbImageUndo = saved;
  } else {
    doc->SaveElementForUndo(image, false, label, true);
  }
  if (markModified) doc->SetModified(TRUE);
}

void RepaintElement(SView* view, SElem* element) {
  if (!view || !element) return;
  CRect b;
  element->GetBounds(&b, FALSE);
  CRect area = view->DocToDevRect(b.left, b.top, b.right, b.bottom);
  // Document y can run upwards while device y runs down, which leaves top and bottom swapped; the
  // invalid area needs them in order.
  area.NormalizeRect();
  view->InvalidateArea(&area, TRUE);
}

void InvalidateElement(SDoc* doc, SView* view, SElem* element) {
  if (!doc || !element) return;
  CRect b;
  element->GetBounds(&b, FALSE);
  doc->InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
}

// View, image and its m_pImage must all be non-null; none is checked here.
CPoint ClientToPixel(SView* view, EBitmap* image, int x, int y) {
  CPoint p = image->DocToPixel(view->DevToDoc(x, y));
  const RasterImage& img = image->m_pImage->m_bitmap;
  // A point on the lower or right edge names the pixel just inside it.
  p.x = std::clamp<int>(p.x, 0, std::max(0, img.Width() - 1));
  // In a picture 100 rows high, row 100 becomes 99. The inner max keeps the upper bound at 0 for
  // an empty picture, as std::clamp needs bounds in order.
  p.y = std::clamp<int>(p.y, 0, std::max(0, img.Height() - 1));
  return p;
}

void PixelToDocPoint(CPoint* out, int px, int py, int r0, int r1, int r2, int r3, int width, int height) {
  if (!out) return;
  // Also keeps the divisions below away from a zero width or height.
  if (width <= 1 || height <= 1) {
    *out = CPoint(0, 0);
    return;
  }
  const double dx = std::floor(px * static_cast<double>(r2 - r0) / width);
  const double dy = std::floor(py * static_cast<double>(r3 - r1) / height);
  out->x = r2 + static_cast<int>(dx);
  out->y = r3 - r1 - static_cast<int>(dy);
}

// One set of hooks for the whole program, created on first use and returned by reference so that
// callers can fill it in.
Hooks& GetHooks() {
  static Hooks hooks;
  return hooks;
}

// Nested cursors call the hook with true twice and then false twice, so a hook that must stay on
// until the outermost one ends has to count.
WaitCursor::WaitCursor() {
  if (GetHooks().waitCursor) GetHooks().waitCursor(true);
}

WaitCursor::~WaitCursor() {
  if (GetHooks().waitCursor) GetHooks().waitCursor(false);
}

}  // namespace rastertool
