/*
 * Runs the path commands on the live selected elements of a document. Each command works out its
 * result on copies or in separate lists first, and only then saves the affected elements for undo
 * and changes the drawing, so a run that yields nothing records nothing. The first save of a run
 * opens the undo step and the later ones join it. The document is marked modified only when
 * something changed.
 */
#include "offset/path_commands.h"

#include <memory>

#include "offset/contour.h"
#include "path/path.h"
#include "platform/message.h"

namespace {

// The element list can hold null entries and erased elements, so both are ruled out before the
// selection is asked for.
bool IsLiveSelected(SElem* e) { return e != nullptr && !e->m_erased && e->IsSelected(); }

}  // namespace

int MakeDrillPoints(SDoc& doc, DocView* view, double spacing, int passes, double depth) {
  // The negated comparison also turns away NaN.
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
      // A circle or ellipse is drilled through a temporary path, freed at the end of this branch;
      // the element itself is what gets recorded as the source.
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
  // Sources were gathered beforehand because this save takes them out of the drawing, which should
  // not happen while its element list is being walked.
  for (SElem* s : sources) {
    if (view) s->InvalidateInView(view);
    doc.SaveElementForUndo(s, true, IDS_UNDO_ERASE, first);
    first = false;
  }
  const int count = static_cast<int>(points.size());
  for (SElem* p : points) p->Select(1);
  // With false the points join the undo step that the first source opened.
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
    // The loops are cut on a probe, so a path without crossings is neither touched nor recorded.
    EPath probe;
    probe.m_kinds = path->m_kinds;
    probe.m_points = path->m_points;
    probe.m_closed = path->m_closed;
    if (!probe.EraseIntersectingSections()) continue;
    if (view) path->InvalidateInView(view);
    // The save must come before the new nodes are written, or Undo would bring back the changed
    // path.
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

// Sets two static hooks of SDoc, so it must run before anything calls them. The contour hook asks
// for one side only, outside or inside, and releases each result, which leaves the caller owning
// the raw pointers in out.
void InstallCutOrderServices() {
  SDoc::s_pathLiesInside = [](EPath* inner, EPath* outer) { return inner->IsInsidePath(outer); };
  SDoc::s_pathContour = [](EPath& path, double distance, bool outside, std::vector<EPath*>& out) {
    EPathArray results;
    BuildPathContours(path, distance, outside, !outside, ContourOptions{}, results);
    for (auto& r : results) out.push_back(r.release());
  };
}

int OrientPathsForCutting(SDoc& doc, DocView* view) {
  int changed = 0;
  for (SElem* e : doc.m_elements) {
    if (!IsLiveSelected(e) || !e->IsPath()) continue;
    auto* path = static_cast<EPath*>(e);
    // The change is tried on a clone and compared node by node; the real path then gets the same
    // call with the same arguments, after its old state is saved.
    std::unique_ptr<EPath> probe(static_cast<EPath*>(path->Clone()));
    probe->SetStartByAngle(180.0, true);
    if (probe->m_kinds == path->m_kinds && probe->m_points == path->m_points) continue;
    if (view) path->InvalidateInView(view);
    doc.SaveElementForUndo(path, false, IDS_UNDO_PATH_ORIENTATION, changed == 0);
    path->SetStartByAngle(180.0, true);
    path->RecalcBounds(1);
    if (view) path->InvalidateInView(view);
    ++changed;
  }
  if (changed) doc.SetModified(TRUE);
  return changed;
}

namespace {

// The outlines a selected element gives to the special pen (owned by the
// caller); empty for elements without an outline.
std::vector<std::unique_ptr<EPath>> OutlinesOf(SElem* e) {
  std::vector<std::unique_ptr<EPath>> out;
  if (e->IsPath()) {
    out.emplace_back(static_cast<EPath*>(e->Clone()));
  } else if (e->IsCircle() || e->IsEllipse()) {
    if (EPath* p = e->CloneTransformed(1, 100)) {
      p->m_closed = 1;
      out.emplace_back(p);
    }
  } else if (e->IsPicture() && SDoc::s_groupOps.collectLeafCopies) {
    SElemList leaves;
    // The leaves are copies owned here: a path moves into the result as it is, while any other
    // leaf is deleted once its outline, if it has one, is taken.
    SDoc::s_groupOps.collectLeafCopies(e, leaves);
    for (SElem* c : leaves) {
      if (c->IsPath()) {
        out.emplace_back(static_cast<EPath*>(c));
        continue;
      }
      if (c->IsCircle() || c->IsEllipse())
        if (EPath* p = c->CloneTransformed(1, 100)) {
          p->m_closed = 1;
          out.emplace_back(p);
        }
      delete c;
    }
  } else if (e->IsTextLine()) {
    std::vector<EPath*> glyphs;
    e->AppendWeldOutlines(nullptr, glyphs);
    for (EPath* g : glyphs) out.emplace_back(g);
  }
  return out;
}

}  // namespace

int ApplySpecialPen(SDoc& doc, DocView* view, const SpecialPen& pen) {
  std::vector<SElem*> chosen;
  for (SElem* e : doc.m_elements)
    if (IsLiveSelected(e)) chosen.push_back(e);
  if (chosen.empty()) {
    AfxMessageBox(IDS_NOTHING_TO_DRILL, MB_OK);
    return 0;
  }
  if (!(pen.size > 0.001)) return 0;
  // A non-empty digits string selects scissor edges; otherwise circles are scattered.
  const bool edges = !pen.digits.IsEmpty();
  SElemParameters parameters;
  parameters.value = pen.size;
  // The edge parameters hold the gap cut to a whole number, so 2.7 becomes 2, while ScatterCircles
  // gets the full value.
  parameters.a = static_cast<int>(pen.gap);
  parameters.c = pen.randomColours ? 1 : 0;
  parameters.text1 = pen.digits;
  parameters.text2 = pen.sides;
  parameters.text3 = pen.shapes;
  SElemList added;
  std::vector<SElem*> replaced;
  // From the top of the drawing down.
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    SElem* e = *it;
    const auto outlines = OutlinesOf(e);
    if (outlines.empty()) continue;
    bool made = false;
    for (const auto& p : outlines) {
      if (edges) {
        if (EPath* edge = p->BuildScissorEdge(parameters)) {
          added.push_back(edge);
          made = true;
        }
      } else {
        // ScatterCircles returns nothing, so growth of the list tells whether it placed a circle.
        const std::size_t before = added.size();
        p->ScatterCircles(pen.size, pen.gap, pen.randomColours, added);
        made = made || added.size() > before;
      }
    }
    // Edges replace their source (circles and ellipses stay); circles
    // leave it in place.
    if (made && edges && !e->IsCircle() && !e->IsEllipse()) replaced.push_back(e);
  }
  // Nothing has been saved or removed yet, so leaving here keeps the document as it was.
  if (added.empty()) return 0;
  bool first = true;
  for (SElem* e : replaced) {
    if (view) e->InvalidateInView(view);
    doc.SaveElementForUndo(e, true, IDS_UNDO_SPECIAL_PEN, first);
    first = false;
  }
  const int count = static_cast<int>(added.size());
  // If first is still true, no source was saved, as with circles or when only circles and ellipses
  // got edges, so the added elements must open the undo step themselves.
  if (first) {
    doc.AddElementList(added, true);
  } else {
    doc.AddElementList(added, false);
  }
  doc.RecomputeSelectionKinds(doc.m_elements);
  doc.SetModified(TRUE);
  return count;
}
