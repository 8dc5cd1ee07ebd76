#include "tools/tool_node.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "document/doc.h"
#include "elements/shapes/path_form.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "tools/tool_man.h"
#include "tools/tool_seg.h"
#include "view/view.h"

namespace {
constexpr UINT kUndoMovePoint = 2433;
}

void SMoveStart::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  auto* path = doc ? dynamic_cast<EPath*>(doc->HitTestElementFromTop(view, x, y)) : nullptr;
  if (path && !path->IsLocked()) {
    const int node = path->m_curNode;
    // Only a change is recorded: the step is taken on a copy first.
    EPath trial;
    trial.m_kinds = path->m_kinds;
    trial.m_points = path->m_points;
    trial.m_closed = path->m_closed;
    trial.MoveStartToNode(node);
    if (trial.m_kinds != path->m_kinds || trial.m_points != path->m_points) {
      doc->SaveElementForUndo(path, false, kUndoMovePoint, true);
      path->MoveStartToNode(node);
      path->RecalcBounds(1);
      doc->SetModified(TRUE);
      InvalidateElement(view, path);
    }
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}

// ---------------------------------------------------------------------------
// Break tool

namespace {

constexpr UINT kUndoAddPoint = 2638;
// The tangent tool's lead-in and lead-out radius (0.2 inch).
constexpr int kTangentLength = 2000;

struct DPoint {
  double x, y;
};
DPoint Lerp(DPoint a, DPoint b, double t) { return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}; }
DPoint D(CPoint p) { return {double(p.x), double(p.y)}; }
CPoint I(DPoint p) { return CPoint(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y))); }

// First point index of a node.
int FirstPointOf(const EPath& path, int node) {
  int p = 0;
  for (int k = 0; k < node && k < static_cast<int>(path.m_kinds.size()); ++k) p += NodePointCount(path.m_kinds[k]);
  return p;
}

// A circle or an ellipse pressed on gives way to its outline: a path of its
// style, hit at the press (so that its current node is the segment under
// it). Null for any other element, or when the outline misses the press.
std::unique_ptr<EPath> OutlineUnderPress(SView* view, CDC* dc, SElem* hit, int x, int y) {
  if (!hit->IsCircle() && !hit->IsEllipse()) return nullptr;
  std::unique_ptr<EPath> poly(PathFormInStyle(hit, PathForm::flattened));
  if (!poly) return nullptr;
  std::unique_ptr<EPath> outline(poly->CloneOutline(100));
  if (!outline) return nullptr;
  outline->RecalcBounds(1);
  if (!outline->HitNodeOrSegment(view, dc, x, y)) return nullptr;
  return outline;
}

// Records the pressed element for the step that adds a node: a path as it
// is, a circle or an ellipse erased, its outline put in its place in the
// drawing order.
void RecordForNewNode(SDoc& doc, SElem* hit, std::unique_ptr<EPath> outline) {
  if (!outline) {
    doc.SaveElementForUndo(hit, false, kUndoAddPoint, true);
    return;
  }
  auto pos = std::find(doc.m_elements.begin(), doc.m_elements.end(), hit);
  doc.SaveElementForUndo(hit, true, kUndoAddPoint, true);
  doc.InsertElementBefore(pos, outline.release(), false);
}

}  // namespace

int SplitSegmentAt(EPath& path, int node, CPoint q, bool middle) {
  if (node < 1 || node >= static_cast<int>(path.m_kinds.size())) return -1;
  const int kind = path.m_kinds[node];
  const int p = FirstPointOf(path, node);
  if (p < 1 || p + NodePointCount(kind) > static_cast<int>(path.m_points.size())) return -1;
  if (kind == kNodeLine) {
    const DPoint a = D(path.m_points[p - 1]), b = D(path.m_points[p]);
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = 0.5;
    if (!middle && len2 > 0) t = std::clamp(((q.x - a.x) * dx + (q.y - a.y) * dy) / len2, 0.0, 1.0);
    const CPoint m = I(Lerp(a, b, t));
    if (m == path.m_points[p - 1] || m == path.m_points[p]) return -1;
    path.m_kinds.insert(path.m_kinds.begin() + node, kNodeLine);
    path.m_points.insert(path.m_points.begin() + p, m);
    return p;
  }
  if (kind == kNodeBezier) {
    const DPoint c0 = D(path.m_points[p - 1]), c1 = D(path.m_points[p]), c2 = D(path.m_points[p + 1]),
                 c3 = D(path.m_points[p + 2]);
    auto at = [&](double t) {
      return Lerp(Lerp(Lerp(c0, c1, t), Lerp(c1, c2, t), t), Lerp(Lerp(c1, c2, t), Lerp(c2, c3, t), t), t);
    };
    double t = 0.5;
    if (!middle) {
      double best = 1e300;
      for (int i = 1; i < 400; ++i) {
        const DPoint s = at(i / 400.0);
        const double d = (s.x - q.x) * (s.x - q.x) + (s.y - q.y) * (s.y - q.y);
        if (d < best) best = d, t = i / 400.0;
      }
    }
    // De Casteljau: the two halves meet at the split point.
    const DPoint a1 = Lerp(c0, c1, t), m12 = Lerp(c1, c2, t), b2 = Lerp(c2, c3, t);
    const DPoint a2 = Lerp(a1, m12, t), b1 = Lerp(m12, b2, t), m = Lerp(a2, b1, t);
    path.m_points[p] = I(a1);
    path.m_points[p + 1] = I(a2);
    path.m_points.insert(path.m_points.begin() + p + 2, {I(m), I(b1), I(b2)});
    path.m_kinds.insert(path.m_kinds.begin() + node, kNodeBezier);
    return p + 2;
  }
  if (kind == kNodeArc || kind == kNodeQuadratic) {
    // An arc becomes two arcs of its circle meeting on it (at the middle of
    // its sweep, or where the click falls on the circle); a quadratic
    // becomes two cubics. Tried on a copy: a split that lands on an end
    // changes nothing.
    EPath trial;
    trial.m_kinds = path.m_kinds;
    trial.m_points = path.m_points;
    trial.m_curNode = node;
    trial.m_curPoint = p;
    if (middle)
      trial.InsertMidNode(nullptr, nullptr, q.x, q.y);
    else
      trial.SplitAtPoint(nullptr, nullptr, q.x, q.y);
    if (trial.m_kinds.size() != path.m_kinds.size() + 1) return -1;
    const CPoint start = path.m_points[p - 1], end = path.m_points[p + NodePointCount(kind) - 1];
    const CPoint m = trial.m_points[p + 2];
    if (m == start || m == end) return -1;
    path.m_kinds = std::move(trial.m_kinds);
    path.m_points = std::move(trial.m_points);
    return p + 2;
  }
  return -1;
}

int SplitSegmentAt(EPath& path, int node, CPoint p) { return SplitSegmentAt(path, node, p, false); }

namespace {

// What a press at (x, y) puts a node on: the unlocked element hit from the
// top (hit) and the path that takes the node, that element itself or the
// outline of the circle or ellipse there (kept in outline until the step
// records it). Null when nothing is there or its segment cannot take a node,
// so that nothing is recorded.
EPath* PathTakingNode(SView* view, CDC* dc, int x, int y, bool middle, SElem*& hit,
                      std::unique_ptr<EPath>& outline) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  hit = doc ? doc->HitTestElementFromTop(view, x, y) : nullptr;
  if (!hit || hit->IsLocked()) return nullptr;
  auto* path = dynamic_cast<EPath*>(hit);
  if (!path) {
    outline = OutlineUnderPress(view, dc, hit, x, y);
    if (!outline) return nullptr;
    path = outline.get();
  }
  EPath trial;
  trial.m_kinds = path->m_kinds;
  trial.m_points = path->m_points;
  if (SplitSegmentAt(trial, path->m_curNode, view->DevToDoc(x, y), middle) < 0) return nullptr;
  return path;
}

}  // namespace

void SToolBrise::DrawLine(SView* view, CDC* dc) {
  if (!view || !dc || !m_shown) return;
  const CPoint d = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
  PrepareXorDC(view, dc);
  DrawXorLine(dc, d.x, d.y, m_end.x, m_end.y);
}

void SToolBrise::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  m_path = nullptr;
  m_point = -1;
  m_shown = false;
  SElem* hit = nullptr;
  std::unique_ptr<EPath> outline;
  EPath* path = PathTakingNode(view, dc, x, y, m_mode == 1, hit, outline);
  if (!path) return;
  SDoc* doc = view->GetDocument();
  const int node = path->m_curNode;
  const bool converted = outline != nullptr;
  RecordForNewNode(*doc, hit, std::move(outline));
  m_point = SplitSegmentAt(*path, node, view->DevToDoc(x, y), m_mode == 1);
  path->RecalcBounds(1);
  path->ClearNodeSelection();
  path->m_selPoints = {m_point};
  path->m_selNodes = {node};
  if (converted) doc->RecomputeSelectionKinds(doc->m_elements);
  doc->SetModified(TRUE);
  m_path = path;
  m_step = doc->m_undoStep;
  view->InvalidateArea(nullptr, TRUE);
}

void SToolBrise::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (key == VK_ESCAPE && m_path && doc) {
    // The gesture is given up: the line drawn goes, and so do the node and
    // the step of the press.
    DrawLine(view, dc);
    m_shown = false;
    m_path = nullptr;
    m_point = -1;
    if (doc->m_undoStep == m_step) doc->RevertLastStep(view);
    doc->RecomputeSelectionKinds(doc->m_elements);
    view->InvalidateArea(nullptr, TRUE);
    return;
  }
  STool::OnKeyDown(view, dc, key, repeat, flags);
}

void SToolBrise::OnLButtonDblClk(SView* view, CDC* /*dc*/, UINT /*flags*/, int x, int y) {
  // Nothing is dragged after a double-click.
  m_path = nullptr;
  m_point = -1;
  m_shown = false;
  if (SDoc* doc = view ? view->GetDocument() : nullptr) doc->ArcToLineAtPoint(view, x, y);
}

void SToolBrise::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if ((flags & MK_LBUTTON) && m_path) {
    DrawLine(view, dc);
    m_end = CPoint(x, y);
    m_shown = true;
    DrawLine(view, dc);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolBrise::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  DrawLine(view, dc);
  m_shown = false;
  STool::OnLButtonUp(view, dc, flags, x, y);
  if (m_path && view && Tools().currentPoint != Tools().downPoint) {
    // The new node follows the drag (the undo step of the insertion holds it).
    MovePathPoint(*m_path, m_point, SnapPoint(view, view->DevToDoc(x, y)));
    view->InvalidateArea(nullptr, TRUE);
  }
  m_path = nullptr;
  m_point = -1;
  if (m_oneShot) {
    m_oneShot = false;
    SetCurrentTool(view, dc, kToolMan, TRUE);
  }
}

// ---------------------------------------------------------------------------
// Tangent tool

void SToolTangente::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  SElem* hit = nullptr;
  std::unique_ptr<EPath> outline;
  EPath* path = PathTakingNode(view, dc, x, y, false, hit, outline);
  if (!path) return;
  SDoc* doc = view->GetDocument();
  const CPoint q = view->DevToDoc(x, y);
  const int node = path->m_curNode;
  // A shape gives way to its outline in the same step.
  RecordForNewNode(*doc, hit, std::move(outline));
  SplitSegmentAt(*path, node, q);
  // The node just put in ends at the click: the path opens there.
  if (path->m_closed) path->TangentToolCommand(kTangentLength, FirstPointOf(*path, node), node);
  path->RecalcBounds(1);
  path->ClearNodeSelection();
  doc->RecomputeSelectionKinds(doc->m_elements);
  doc->SetModified(TRUE);
  view->InvalidateArea(nullptr, TRUE);
}
