#include "tools/tool_erase.h"

#include <algorithm>
#include <cmath>

#include "document/doc.h"
#include "elements/shapes/path_form.h"
#include "path/path.h"
#include "tools/tool_node.h"
#include "view/view.h"

namespace {
constexpr UINT kUndoCutPath = 2639;
// Under this distance (document units) between press and release the
// eraser's gesture is a click.
constexpr double kClickDistance = 100.0;
}  // namespace

// ---------------------------------------------------------------------------
// Eraser

void SToolEra::DrawBand(SView* view, CDC* dc) {
  if (!view || !dc || !m_band) return;
  const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
  const CPoint c = view->DocToDev(Tools().currentPoint.x, Tools().currentPoint.y);
  PrepareXorDC(view, dc);
  DrawXorRect(dc, d.x, d.y, c.x, c.y);
}

void SToolEra::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  m_band = false;
  m_pressed = true;
}

void SToolEra::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (key == VK_ESCAPE && m_pressed) {
    DrawBand(view, dc);
    m_band = false;
    m_pressed = false;
    return;
  }
  STool::OnKeyDown(view, dc, key, repeat, flags);
}

void SToolEra::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if ((flags & MK_LBUTTON) && m_pressed && Tools().rubberPen && view) {
    DrawBand(view, dc);
    m_band = true;
    const CPoint keep = Tools().currentPoint;
    Tools().currentPoint = view->DevToDoc(x, y);
    DrawBand(view, dc);
    Tools().currentPoint = keep;
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolEra::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  const bool gesture = m_pressed && Tools().rubberPen != nullptr;
  m_pressed = false;
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (gesture && doc) {
    Tools().currentPoint = view->DevToDoc(x, y);
    const CPoint d = Tools().downPoint, c = Tools().currentPoint;
    bool erased = false;
    if (std::hypot(double(c.x - d.x), double(c.y - d.y)) < kClickDistance) {
      view->RemoveTracker();
      erased = doc->EraseAtPoint(view, dc, x, y, m_closeMode);
    }
    if (!erased) {
      DrawBand(view, dc);
      const CPoint a = view->DocToDev(d.x, d.y);
      CRect r(a.x, a.y, x, y);
      r.NormalizeRect();
      view->RemoveTracker();
      doc->EraseInRect(view, r);
    }
    view->InvalidateArea(nullptr, TRUE);
  }
  m_band = false;
  STool::OnLButtonUp(view, dc, flags, x, y);
}

// ---------------------------------------------------------------------------
// Scissors

namespace {

// A circle or an ellipse cut where the click falls: its outline as a path of
// its style, opened at a node put there, takes its place in the same undo
// step. False when the click misses the outline.
bool CutRoundShape(SView* view, CDC* dc, SDoc* doc, SElem* shape, int x, int y) {
  EPath* poly = PathFormInStyle(shape, PathForm::flattened);
  if (!poly) return false;
  EPath* path = poly->CloneOutline(100);
  delete poly;
  if (!path) return false;
  path->RecalcBounds(1);
  const CPoint q = view->DevToDoc(x, y);
  if (!path->HitNodeOrSegment(view, dc, x, y) || SplitSegmentAt(*path, path->m_curNode, q) < 0) {
    delete path;
    return false;
  }
  const int node = path->m_curNode;
  // The outline is opened before it goes in, so that the step holds it as cut.
  doc->CutPathAtNode(view, path, node);
  path->RecalcBounds(1);
  path->ClearNodeSelection();
  auto pos = std::find(doc->m_elements.begin(), doc->m_elements.end(), shape);
  doc->SaveElementForUndo(shape, true, kUndoCutPath, true);
  doc->InsertElementBefore(pos, path, false);
  doc->RecomputeSelectionKinds(doc->m_elements);
  doc->SetModified(TRUE);
  return true;
}

}  // namespace

void SToolSiceau::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  SElem* hit = doc ? doc->HitTestElementFromTop(view, x, y) : nullptr;
  if (hit && !hit->IsLocked() && (hit->IsCircle() || hit->IsEllipse())) {
    if (CutRoundShape(view, dc, doc, hit, x, y)) view->InvalidateArea(nullptr, TRUE);
    STool::OnLButtonUp(view, dc, flags, x, y);
    return;
  }
  auto* path = dynamic_cast<EPath*>(hit);
  if (path && !path->IsLocked()) {
    const CPoint q = view->DevToDoc(x, y);
    const int node = path->m_curNode;
    // A node goes in where the click fell; the path is cut at it, the two
    // in one undo step. A click on a node or an end cuts there as it is.
    EPath trial;
    trial.m_kinds = path->m_kinds;
    trial.m_points = path->m_points;
    if (SplitSegmentAt(trial, node, q) >= 0) {
      doc->SaveElementForUndo(path, false, kUndoCutPath, true);
      SplitSegmentAt(*path, node, q);
      path->RecalcBounds(1);
      path->ClearNodeSelection();
      doc->SetModified(TRUE);
      doc->CutPathAtNode(view, path, node);
    } else {
      doc->SplitPathAtPoint(view, x, y);
    }
    view->InvalidateArea(nullptr, TRUE);
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}
