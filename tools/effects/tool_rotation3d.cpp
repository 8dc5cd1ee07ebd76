#include "tools/effects/tool_rotation3d.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "document/doc.h"
#include "fonts/selection_helpers.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "tools/effects/preview_shape_engine.h"
#include "view/view.h"

namespace {

constexpr UINT kUndoRotation3d = 2946;
constexpr int kSourceMark = fonts::kTurnedSourceMark;

// The group command opened a step of its own right after the rotation's:
// its records join the rotation's step, so that one Undo takes the whole
// rotation back. An element recorded in both steps keeps the older record
// (what the rotation's step found), one recorded only in the later step has
// its record renumbered.
void FoldLastStepIntoPrevious(SDoc& doc) {
  const int last = doc.m_undoStep;
  if (last < 2) return;
  const UINT label = doc.m_undoLabels.size() >= 2 ? doc.m_undoLabels[doc.m_undoLabels.size() - 2] : 0;
  for (SElem* e : doc.m_elements) {
    if (e->m_undoList.empty() || e->m_undoList.back()->m_stepNumber != last) continue;
    const auto before = std::prev(e->m_undoList.end(), e->m_undoList.size() >= 2 ? 2 : 1);
    if (e->m_undoList.size() >= 2 && (*before)->m_stepNumber == last - 1) {
      delete e->m_undoList.back();
      e->m_undoList.pop_back();
    } else {
      e->m_undoList.back()->m_stepNumber = last - 1;
      e->m_undoList.back()->m_labelId = static_cast<int>(label);
    }
    e->m_stepNumber = e->m_undoList.back()->m_stepNumber;
    e->m_labelId = e->m_undoList.back()->m_labelId;
  }
  doc.m_undoStep = last - 1;
  if (!doc.m_undoLabels.empty()) doc.m_undoLabels.pop_back();
}

}  // namespace

SToolRotation3d::SToolRotation3d() : STool(kToolRotation3d) {}

SToolRotation3d& Rotation3dTool() {
  static SToolRotation3d& tool = []() -> SToolRotation3d& {
    static SToolRotation3d t;
    InstallPreviewShapeEngine();
    SetToolOverlay(kToolRotation3d, [](SView* view, CDC* dc) { t.DrawOutline(view, dc); });
    return t;
  }();
  return tool;
}

SToolRotation3d::DPoint SToolRotation3d::Turn(double x, double y) const {
  PictureDouble one, turned;
  PreviewOutline o;
  o.vertices.push_back({x, y});
  one.m_outlines.push_back(o);
  if (PreviewShapeEngine* engine = GetPreviewShapeEngine())
    engine->RotateOutline(o, turned, m_centre.x, m_centre.y, m_alpha, m_beta, m_gamma, m_distance);
  if (turned.m_outlines.empty() || turned.m_outlines[0].vertices.empty()) return {x, y};
  return {turned.m_outlines[0].vertices[0].x, turned.m_outlines[0].vertices[0].y};
}

void SToolRotation3d::Start(SView* view) {
  EndPreview(view);
  m_view = view;
  m_alpha = m_beta = m_gamma = 0;
  m_centre = CPoint(0, 0);
  m_bounds.SetRectEmpty();
  m_leftAsIs = 0;
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return;
  m_doc = doc;
  // The step is recorded by Apply: a rotation left without OK leaves the
  // history as it was, redo included.
  fonts::BuildSelectionPictures(*doc, view, m_shapes, m_bounds, m_fill, false, &m_leftAsIs);
  m_centre = CPoint((m_bounds.left + m_bounds.right) / 2, (m_bounds.top + m_bounds.bottom) / 2);
  m_distance = -static_cast<double>(m_bounds.right - m_bounds.left);
  if (!m_shapes.empty()) view->InvalidateArea(nullptr, TRUE);
}

void SToolRotation3d::SetAngles(SView* view, double alpha, double beta, double gamma) {
  if (m_shapes.empty() && view) Start(view);
  m_alpha = alpha;
  m_beta = beta;
  m_gamma = gamma;
}

void SToolRotation3d::SetEyeDistance(SView* view, int d) {
  if (m_shapes.empty() && view) Start(view);
  m_distance = d;
}

void SToolRotation3d::DrawOutline(SView* view, CDC* dc) {
  if (!view || !dc || m_shapes.empty()) return;
  const int savedRop = dc->SetROP2(R2_NOTXORPEN);
  for (PictureDouble& s : m_shapes)
    s.DrawRotated(view, dc, m_centre.x, m_centre.y, m_alpha, m_beta, m_gamma, m_distance);
  dc->SetROP2(savedRop);
}

CRect SToolRotation3d::TurnedBounds() const {
  CRect r = m_bounds;
  PreviewShapeEngine* engine = GetPreviewShapeEngine();
  for (const PictureDouble& s : m_shapes) {
    PictureDouble turned;
    for (const PreviewOutline& o : s.m_outlines) {
      if (engine)
        engine->RotateOutline(o, turned, m_centre.x, m_centre.y, m_alpha, m_beta, m_gamma, m_distance);
      else
        turned.m_outlines.push_back(o);
    }
    for (const PreviewOutline& o : turned.m_outlines)
      for (const PreviewOutline::Vertex& p : o.vertices) {
        r.left = std::min<LONG>(r.left, static_cast<LONG>(std::floor(p.x)));
        r.top = std::min<LONG>(r.top, static_cast<LONG>(std::floor(p.y)));
        r.right = std::max<LONG>(r.right, static_cast<LONG>(std::ceil(p.x)));
        r.bottom = std::max<LONG>(r.bottom, static_cast<LONG>(std::ceil(p.y)));
      }
  }
  return r;
}

void SToolRotation3d::Apply(SView* view) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc || doc != m_doc || m_shapes.empty()) {
    EndPreview(view);
    return;
  }
  const CRect area = TurnedBounds();
  // The sources come back to be recorded and erased in the step; what was
  // not turned (bitmaps, frames, what holds them) leaves the selection and
  // stays as it is.
  doc->RestoreTagged(kSourceMark);
  for (SElem* e : doc->m_elements)
    if (!e->m_erased && e->IsSelected() && e->m_classIndices[0] != kSourceMark) e->Select(FALSE);
  doc->SaveSelectionForUndo(true, kUndoRotation3d, true);
  const int step = doc->m_undoStep;
  for (PictureDouble& s : m_shapes) {
    if (s.m_outlines.empty()) continue;
    s.ApplyRotation(view, doc, m_centre.x, m_centre.y, m_alpha, m_beta, m_gamma, m_distance);
  }
  doc->RecomputeSelectionKinds(doc->m_elements);
  // The turned shapes become one group, within the same step.
  doc->GroupSelection(0, view, 0);
  if (doc->m_undoStep == step + 1) FoldLastStepIntoPrevious(*doc);
  m_shapes.clear();
  doc->SetAllElementsFlag(-1);  // the sources stay erased
  m_doc = nullptr;
  doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
  view->InvalidateArea(nullptr, TRUE);
}

void SToolRotation3d::EndPreview(SView* view) {
  const bool had = !m_shapes.empty();
  const CRect area = had ? TurnedBounds() : CRect();
  m_shapes.clear();
  SView* v = view && view->GetDocument() == m_doc ? view : m_view;
  // The hidden sources are shown again; no step was recorded, none is made
  // or re-done here.
  if (m_doc) m_doc->RestoreTagged(kSourceMark);
  m_doc = nullptr;
  m_view = nullptr;
  if (had && v) {
    if (SDoc* doc = v->GetDocument()) doc->InvalidateDocRect(v, area.left, area.top, area.right, area.bottom);
    v->InvalidateArea(nullptr, TRUE);
  }
}

void SToolRotation3d::ForgetDrawing(const SDoc* doc) {
  if (doc == nullptr || doc != m_doc) return;
  m_shapes.clear();
  m_doc = nullptr;
  m_view = nullptr;
}

void SToolRotation3d::Deactivate(SView* view, CDC*) { EndPreview(view); }
