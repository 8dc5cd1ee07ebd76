/*
 * Runs the tangent command on a scratch copy of each selected path first, and records and changes
 * the real path only where the copy came out different. The first such path opens the batch and
 * the undo step, and later ones join them.
 */
#include "document/doc_tangent.h"

#include "document/doc.h"
#include "document/doc_util.h"
#include "path/path.h"
#include "platform/profile.h"

using docutil::IsLive;

namespace {

constexpr UINT kUndoOffset = 2765;

}  // namespace

int ApplyTangentToSelectedPaths(SDoc& doc, DocView* view) {
  const int radius = GetProfileInt("Preference", "RouterBitSize", 1000);
  bool first = true;
  for (SElem* e : doc.m_elements) {
    if (!IsLive(e) || !e->IsSelected() || !e->IsPath()) continue;
    auto* p = static_cast<EPath*>(e);
    // A path the tangents cannot open (too short) is not recorded.
    EPath probe;
    probe.m_kinds = p->m_kinds;
    probe.m_points = p->m_points;
    probe.m_closed = p->m_closed;
    probe.TangentToolCommand(radius, 1, 1);
    if (probe.m_kinds == p->m_kinds && probe.m_points == p->m_points && probe.m_closed == p->m_closed) continue;
    if (first) doc.BeginRecordBatch();
    // Recorded before the command alters p, so that Undo has the untouched path to give back.
    doc.SaveElementForUndo(p, false, kUndoOffset, first);
    first = false;
    if (view) p->InvalidateInView(view);
    p->TangentToolCommand(radius, 1, 1);
    p->RecalcBounds(1);
    if (view) p->InvalidateInView(view);
  }
  if (first) return 0;
  doc.EndRecordBatch();
  doc.SetModified(TRUE);
  return 1;
}
