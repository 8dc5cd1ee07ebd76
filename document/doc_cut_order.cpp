// The cut order of the selection (innermost outlines first, nested outlines
// turning in alternate directions) and the cut contours that widen outer
// edges and narrow holes by the radius of a router bit.
#include <algorithm>
#include <memory>
#include <numeric>
#include <vector>

#include "document/doc.h"
#include "document/doc_util.h"
#include "elements/shapes/path_form.h"
#include "path/path.h"

std::function<bool(EPath*, EPath*)> SDoc::s_pathLiesInside;
std::function<void(EPath&, double, bool, std::vector<EPath*>&)> SDoc::s_pathContour;

namespace {

using docutil::BoundsOf;
using docutil::IsLive;

bool LiveSelected(SElem* e) { return IsLive(e) && e->IsSelected(); }

EPath* AsPath(SElem* e) { return e && e->IsPath() ? static_cast<EPath*>(e) : nullptr; }

int LeftEdge(SElem* e) {
  CRect r = BoundsOf(e, false);
  r.NormalizeRect();
  return r.left;
}

// The path form of a circle or an ellipse, in its style.
EPath* PathFormOf(SElem* e) {
  if (!e->IsCircle() && !e->IsEllipse()) return nullptr;
  EPath* p = PathFormInStyle(e, PathForm::flattened);
  if (!p) return nullptr;
  p->m_closed = 1;
  p->SetEngraveDepth(e->GetEngraveDepth());
  return p;
}

// A text becomes the outlines of its letters.
void AppendLetters(SElem* text, DocView* view, std::vector<SElem*>& shapes) {
  if (!SDoc::s_textOutlines) return;
  std::vector<EPath*> outlines;
  SDoc::s_textOutlines(text, view, nullptr, outlines);
  for (EPath* o : outlines) {
    if (o && o->m_kinds.size() > 1)
      shapes.push_back(o);
    else
      delete o;
  }
}

// What a selected element is cut as: its paths (new elements the caller
// owns). False when the element is cut as it is (a path) or has no path form.
bool CutShapesOf(SElem* e, DocView* view, std::vector<SElem*>& shapes) {
  if (e->IsPath()) return false;
  if (e->IsTextLine()) {
    AppendLetters(e, view, shapes);
    return true;
  }
  if (EPath* p = PathFormOf(e)) {
    shapes.push_back(p);
    return true;
  }
  if (e->IsPicture() && !e->IsBitmap() && SDoc::s_groupOps.collectLeafCopies) {
    SElemList leaves;
    SDoc::s_groupOps.collectLeafCopies(e, leaves);
    for (SElem* leaf : leaves) {
      if (leaf->IsTextLine()) {
        AppendLetters(leaf, view, shapes);
      } else if (EPath* p = PathFormOf(leaf)) {
        shapes.push_back(p);
      } else {
        shapes.push_back(leaf);  // a path, or kept as it is
        continue;
      }
      delete leaf;
    }
    return true;
  }
  return false;
}

}  // namespace

int SDoc::CompareCutOrder(SElem* a, int depthA, SElem* b, int depthB) {
  if (depthA != depthB) return depthB - depthA;
  return LeftEdge(a) - LeftEdge(b);
}

void SDoc::SortForColorCut(DocView* view, BYTE selectAll, int distance, BYTE orderOnly) {
  if (!orderOnly && distance <= 0) return;
  if (selectAll) SelectAll();
  if (std::none_of(m_elements.begin(), m_elements.end(), LiveSelected)) return;
  if (view) view->DiscardTracker();
  CRect area = GetSelectionBounds(true, 0, true);
  area.NormalizeRect();

  // One step: every live element is recorded as it was, so that whatever
  // the preparation erases or changes comes back with one Undo.
  const int stepBefore = m_undoStep;
  BeginRecordBatch();
  SaveAllForUndo(false, IDS_UNDO_ERASE, true);
  if (m_undoStep == stepBefore) {
    EndRecordBatch();
    return;
  }
  const auto recorded = [this](SElem* e) { return e->m_stepNumber == m_undoStep; };

  // Groups, texts, circles and ellipses give way to their paths, in their
  // place in the drawing and selected.
  for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
    SElem* e = *it;
    if (!LiveSelected(e) || !recorded(e)) continue;
    std::vector<SElem*> shapes;
    if (!CutShapesOf(e, view, shapes)) continue;
    e->Select(FALSE);
    e->m_erased = 1;
    for (SElem* shape : shapes) {
      shape->m_erased = 0;
      shape->m_stepNumber = 0;
      shape->Select(TRUE);
      shape->RecalcBounds(1);
      InsertElementBefore(it, shape, false);
    }
  }

  // The nesting depth of each selected path: how many other selected
  // outlines hold it.
  std::vector<EPath*> paths;
  for (SElem* e : m_elements)
    if (EPath* p = AsPath(e); p && LiveSelected(p)) paths.push_back(p);
  std::vector<int> depth(paths.size(), 0);
  if (s_pathLiesInside) {
    for (std::size_t i = 0; i < paths.size(); ++i)
      for (std::size_t j = 0; j < paths.size(); ++j)
        if (i != j && paths[j]->m_closed && s_pathLiesInside(paths[i], paths[j])) depth[i] += 1;
  }

  if (orderOnly) {
    std::vector<std::size_t> order(paths.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return CompareCutOrder(paths[a], depth[a], paths[b], depth[b]) < 0;
    });
    // The paths in cut order take the head of the drawing, as new
    // elements of the step, each turned the way its depth asks: outer
    // edges run clockwise, the holes in them the other way, the islands
    // in the holes clockwise again. The selected elements they come from
    // stay erased in their places, so that Undo gives the drawing back in
    // its own order.
    SElemList cutOrder;
    for (std::size_t k : order) {
      EPath* p = paths[k];
      SElem* copy = p->Clone();
      if (!copy) continue;
      EPath* c = static_cast<EPath*>(copy);
      if (c->m_closed) {
        const int wanted = depth[k] % 2 == 0 ? 1 : 0;
        if (c->m_orientation != wanted) {
          c->Reverse();
          c->RecalcBounds(1);
        }
      }
      c->m_stepNumber = 0;
      c->Select(TRUE);
      cutOrder.push_front(c);  // the head list is filled from its end
    }
    // The selected elements leave the drawing: the paths for their copies
    // in cut order, the ones without a path form because they are not cut
    // (Undo brings them all back).
    for (SElem* e : m_elements) {
      if (!LiveSelected(e) || !recorded(e)) continue;
      e->Select(FALSE);
      e->m_erased = 1;
    }
    AddElementListAtHead(cutOrder, false);
  } else {
    // Each closed outline gives way to its contour: outside an outer edge,
    // inside a hole; open paths are cut along their line.
    for (std::size_t i = 0; i < paths.size(); ++i) {
      EPath* p = paths[i];
      if (!p->m_closed || !s_pathContour) continue;
      std::vector<EPath*> contours;
      s_pathContour(*p, static_cast<double>(distance), depth[i] % 2 == 0, contours);
      if (contours.empty()) continue;
      auto at = std::find(m_elements.begin(), m_elements.end(), p);
      p->Select(FALSE);
      p->m_erased = 1;
      for (EPath* c : contours) {
        c->CopyStyleFrom(p);
        c->SetEngraveDepth(p->GetEngraveDepth());
        c->m_erased = 0;
        c->m_stepNumber = 0;
        c->Select(TRUE);
        c->RecalcBounds(1);
        InsertElementAfter(at, c, false);
        ++at;
      }
    }
  }

  EndRecordBatch();
  RecomputeSelectionKinds(m_elements);
  SetModified(TRUE);
  area.InflateRect(1000, 1000);
  InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
}

// ---------------------------------------------------------------------------
// The live contour preview, the cutting panel's elements, outer or hole

void SDoc::PreviewContour(DocView* view, double distance, SElem* element) {
  if (element == nullptr) return;
  if (view) view->DiscardTracker();
  std::vector<EPath*> contours;
  element->m_erased = 0;
  if (EPath* path = AsPath(element)) {
    if (distance == 0)
      contours.push_back(static_cast<EPath*>(path->Clone()));
    else if (s_pathContour)
      s_pathContour(*path, distance < 0 ? -distance : distance, distance > 0, contours);
  }
  element->m_erased = 1;
  CRect area = BoundsOf(element, false);
  area.NormalizeRect();
  if (!contours.empty()) {
    EPath* preview = contours.front();
    contours.front() = nullptr;
    preview->m_erased = 0;
    // The preview is drawn and filled as the outline it stands for.
    preview->SetPenColor(element->GetPenColor(), 0);
    preview->SetBrushColor(element->GetBrushColor(), 0);
    preview->SetBrushStyle(1, 0);
    preview->RecalcBounds(1);
    preview->Select(1);
    CRect b = BoundsOf(preview, false);
    b.NormalizeRect();
    area.UnionRect(area, b);
    AppendElement(preview);
  }
  for (EPath* p : contours) delete p;
  if (view) {
    InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
    InvalidateSelectionBounds(view);
  }
}

void SDoc::DiscardLastElement() {
  if (m_elements.empty()) return;
  SElem* last = m_elements.back();
  last->m_erased = 1;
  last->Select(0);
}

void SDoc::EraseCutPanelElements() {
  for (SElem* e : m_elements)
    if (e->m_cutPanelMark) e->m_erased = 1;
}

BOOL SDoc::IsOuterInSelection(DocView*, SElem* element) {
  return HasEvenConnectionCount(m_elements, element, false);
}
