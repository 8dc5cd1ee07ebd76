/*
 * Picks out paths by one of two tests, equal bounds with meeting end points or an area below that
 * of the selected path, and erases them. Both entry points only collect the doomed paths and leave
 * every change to one shared routine, which records the undo step, refreshes the selection state
 * and repaints. An empty collection ends there, so the document gains no undo step and is not
 * marked modified.
 */
#include "document/doc_cleanup.h"

#include <map>
#include <tuple>
#include <vector>

#include "document/doc.h"
#include "document/doc_util.h"
#include "geometry/scalcul.h"
#include "path/path.h"

using docutil::IsLive;
using docutil::UniteSkipNull;

namespace {

std::vector<EPath*> LivePaths(SDoc& doc) {
  std::vector<EPath*> paths;
  for (SElem* e : doc.m_elements)
    if (IsLive(e) && e->IsPath())
      if (auto* p = dynamic_cast<EPath*>(e)) paths.push_back(p);
  return paths;
}

// Erases the elements in one step and repaints where they were.
int EraseInOneStep(SDoc& doc, DocView* view, const std::vector<EPath*>& doomed) {
  if (doomed.empty()) return 0;
  CRect area;
  bool first = true;
  for (EPath* p : doomed) {
    area = UniteSkipNull(area, docutil::BoundsOf(p, true));
    p->Select(FALSE);
    // Only the first call passes true, so the later paths join the step it opened: for three paths
    // the flags run true, false, false.
    doc.SaveElementForUndo(p, true, IDS_UNDO_ERASE, first);
    first = false;
  }
  doc.RecomputeSelectionKinds(doc.m_elements);
  doc.SetModified(TRUE);
  if (view) {
    view->DiscardTracker();
    area.NormalizeRect();
    doc.InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
  }
  return static_cast<int>(doomed.size());
}

}  // namespace

int RemoveDuplicatePaths(SDoc& doc, DocView* view) {
  const std::vector<EPath*> paths = LivePaths(doc);
  // Only paths of the same bounds can be duplicates: they are met by bounds.
  std::map<std::tuple<int, int, int, int>, std::vector<std::size_t>> byBounds;
  std::vector<CRect> bounds(paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    bounds[i] = docutil::BoundsOf(paths[i], false);
    const CRect& b = bounds[i];
    byBounds[{b.left, b.top, b.right, b.bottom}].push_back(i);
  }
  std::vector<bool> gone(paths.size(), false);
  std::vector<EPath*> doomed;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    // A path already marked no longer serves as a reference. Of three identical closed paths 0, 1
    // and 2, path 0 marks 1 and 2 and itself stays.
    if (gone[i] || paths[i]->m_points.empty()) continue;
    const CRect& a = bounds[i];
    const CPoint start = paths[i]->m_points.front();
    for (std::size_t j : byBounds[{a.left, a.top, a.right, a.bottom}]) {
      if (j == i || gone[j] || paths[j]->m_points.empty()) continue;
      const CPoint end = paths[j]->m_points.back();
      if (!SCalcul::PointsNear(end.x, end.y, start.x, start.y, 12)) continue;
      gone[j] = true;
      doomed.push_back(paths[j]);
    }
  }
  return EraseInOneStep(doc, view, doomed);
}

int EraseSmallerPaths(SDoc& doc, DocView* view) {
  EPath* reference = nullptr;
  for (SElem* e : doc.m_elements)
    if (IsLive(e) && e->IsSelected() && e->IsPath())
      if ((reference = dynamic_cast<EPath*>(e)) != nullptr) break;
  if (reference == nullptr) return 0;
  const double limit = reference->MeasureArea(nullptr);
  std::vector<EPath*> doomed;
  // The strict comparison keeps paths of equal area, and the reference is left out by its pointer.
  for (EPath* p : LivePaths(doc))
    if (p != reference && p->MeasureArea(nullptr) < limit) doomed.push_back(p);
  return EraseInOneStep(doc, view, doomed);
}
