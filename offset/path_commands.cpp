#include "offset/path_commands.h"

#include <memory>

#include "path/path.h"
#include "platform/message.h"

namespace {

bool IsLiveSelected(SElem* e) { return e != nullptr && !e->m_erased && e->IsSelected(); }

}  // namespace

int MakeDrillPoints(SDoc& doc, DocView* view, double spacing, int passes, double depth) {
  if (!(spacing >= 0.001)) return 0;
  SElemList points;
  std::vector<SElem*> sources;
  bool refusedGroup = false;
  for (SElem* e : doc.m_elements) {
    if (!IsLiveSelected(e)) continue;
    if (e->IsPath()) {
      static_cast<EPath*>(e)->MakeDrillPoints(&doc, spacing, passes, depth, points);
      sources.push_back(e);
    } else if (e->IsCircle() || e->IsEllipse()) {
      std::unique_ptr<EPath> outline(e->CloneTransformed(1, 100));
      if (outline == nullptr) continue;
      outline->MakeDrillPoints(&doc, spacing, passes, depth, points);
      sources.push_back(e);
    } else if (e->IsPicture() || e->IsTextLine()) {
      refusedGroup = true;
    }
  }
  if (refusedGroup) AfxMessageBox(IDS_DRILL_ON_GROUP, MB_OK);
  if (sources.empty()) {
    if (!refusedGroup) AfxMessageBox(IDS_NOTHING_TO_DRILL, MB_OK);
    SDoc::DeleteListObjects(points);
    return 0;
  }
  // One step: the sources leave the drawing and the points come in, so one
  // Undo gives the sources back.
  bool first = true;
  for (SElem* s : sources) {
    if (view) s->InvalidateInView(view);
    doc.SaveElementForUndo(s, true, IDS_UNDO_ERASE, first);
    first = false;
  }
  const int count = static_cast<int>(points.size());
  for (SElem* p : points) p->Select(1);
  doc.AddElementList(points, false);
  doc.RecomputeSelectionKinds(doc.m_elements);
  doc.SetModified(TRUE);
  return count;
}

int EraseSelfIntersections(SDoc& doc, DocView* view) {
  int changed = 0;
  for (SElem* e : doc.m_elements) {
    if (!IsLiveSelected(e) || !e->IsPath()) continue;
    auto* path = static_cast<EPath*>(e);
    EPath probe;
    probe.m_kinds = path->m_kinds;
    probe.m_points = path->m_points;
    probe.m_closed = path->m_closed;
    if (!probe.EraseIntersectingSections()) continue;
    if (view) path->InvalidateInView(view);
    doc.SaveElementForUndo(path, false, IDS_UNDO_ERASE, changed == 0);
    path->m_kinds = probe.m_kinds;
    path->m_points = probe.m_points;
    path->RecalcBounds(1);
    if (view) path->InvalidateInView(view);
    ++changed;
  }
  if (changed) doc.SetModified(TRUE);
  return changed;
}
