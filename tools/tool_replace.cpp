#include "tools/tool_replace.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "document/doc.h"
#include "path/path.h"
#include "tools/tool_bez.h"
#include "view/view.h"

namespace {

constexpr UINT kUndoOtherSide = 2468;
constexpr UINT kUndoThreePointArc = 2469;
constexpr UINT kUndoTwoPointSegment = 2470;
constexpr UINT kKeyZ = 0x5A;

double Distance(CPoint a, CPoint b) { return std::hypot(double(a.x - b.x), double(a.y - b.y)); }

// The path is one of the drawing's elements (erased or not).
bool InDrawing(const SDoc* doc, const EPath* path) {
  return doc && path && std::find(doc->m_elements.begin(), doc->m_elements.end(), path) != doc->m_elements.end();
}

bool IsLivePath(SDoc* doc, EPath* path) { return InDrawing(doc, path) && !path->m_erased; }

}  // namespace

EPath* FindNearestNode(SView* view, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return nullptr;
  // Only the topmost element under the point may take a new node.
  SElem* topmost = doc->HitTestElementFromTop(view, x, y);
  EPath* best = nullptr;
  double bestDistance = std::numeric_limits<double>::infinity();
  const CPoint at(x, y);
  for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend(); ++it) {
    auto* path = dynamic_cast<EPath*>(*it);
    if (!path || path->m_erased || path->IsLocked()) continue;
    CPoint node;
    if (!path->HitSegmentAndSplit(view, x, y, &node, path == topmost)) continue;
    // Ties keep the upper path.
    const double d = Distance(node, at);
    if (d < bestDistance) {
      bestDistance = d;
      best = path;
    }
  }
  return best;
}

void PathShape::Take(EPath* p) {
  path = p;
  if (!p) return;
  kinds = p->m_kinds;
  points = p->m_points;
  closed = p->m_closed;
}

void PathShape::PutBack() const {
  if (!path) return;
  path->m_kinds = kinds;
  path->m_points = points;
  path->m_closed = closed;
  path->RecalcBounds(1);
}

// ---------------------------------------------------------------------------

bool SReplaceSection::PickNode(SView* view, int x, int y, CPoint& node) {
  Forget();
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return false;
  // The path under the point may get a node from the search: it is kept as
  // it was, for Undo and for a gesture that ends with no change.
  m_before.Take(dynamic_cast<EPath*>(doc->HitTestElementFromTop(view, x, y)));
  m_path = FindNearestNode(view, x, y);
  if (m_path && m_before.path != m_path) {
    m_before.PutBack();
    m_before.Take(m_path);
  }
  if (!m_path || !m_path->HitSegmentAndSplit(view, x, y, &node, false)) {
    Forget();
    return false;
  }
  m_placed.Take(m_path);
  return true;
}

PathShape SReplaceSection::BeforeUnfinishedGesture(SDoc* doc) const {
  EPath* path = m_before.path;
  // A path taken out of the drawing may be gone: it is not read.
  if (!IsLivePath(doc, path) || path != m_placed.path || path->m_kinds != m_placed.kinds || path->m_points != m_placed.points ||
      path->m_closed != m_placed.closed)
    return PathShape();
  return m_before;
}

bool SReplaceSection::NodeOfPath(SView* view, int x, int y, CPoint& node) {
  SDoc* doc = view->GetDocument();
  // A node is put in where the release falls on this path's outline.
  const bool onThisPath = doc && doc->HitTestElementFromTop(view, x, y) == m_path;
  return m_path->HitSegmentAndSplit(view, x, y, &node, onThisPath) != 0;
}

template <class Make>
void SReplaceSection::Replace(SView* view, UINT label, Make make) {
  SDoc* doc = view->GetDocument();
  EPath* path = m_path;
  CRect area;
  path->GetBounds(&area, TRUE);
  area.NormalizeRect();
  std::unique_ptr<EPath> other(static_cast<EPath*>(path->Clone()));
  std::unique_ptr<EPath> made(other ? make(*path, other.get()) : nullptr);
  if (!made) {
    // Nothing to replace: the nodes the gesture put in go again.
    m_before.PutBack();
    view->InvalidateArea(nullptr, TRUE);
    return;
  }
  PathShape side, result;
  side.Take(other.get());
  result.Take(made.get());
  // First step: the path as the user left it; the second: the other side.
  m_before.PutBack();
  doc->SaveElementForUndo(path, false, label, true);
  side.path = path;
  side.PutBack();
  doc->SaveElementForUndo(path, false, kUndoOtherSide, true);
  result.path = path;
  result.PutBack();
  path->ClearNodeSelection();
  doc->SetModified(TRUE);
  CRect now;
  path->GetBounds(&now, TRUE);
  now.NormalizeRect();
  area |= now;
  doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
  m_before = PathShape();
  m_placed = PathShape();
}

void SReplaceSection::Forget() {
  m_path = nullptr;
  m_before = PathShape();
  m_placed = PathShape();
}

UnfinishedNodeSetAside::UnfinishedNodeSetAside(SDoc& doc) {
  const STool* current = FindTool(GetCurrentToolId());
  PathShape before;
  if (const auto* replace = dynamic_cast<const SReplaceSection*>(current))
    before = replace->BeforeUnfinishedGesture(&doc);
  else if (const auto* curve = dynamic_cast<const SToolBezFrom*>(current))
    before = curve->BeforeUnfinishedGesture();
  if (!InDrawing(&doc, before.path)) return;
  m_shown.Take(before.path);
  before.PutBack();
}

UnfinishedNodeSetAside::~UnfinishedNodeSetAside() { m_shown.PutBack(); }

// ---------------------------------------------------------------------------
// Two-point segment

void S2Seg::DrawLine(SView* view, CDC* dc) {
  if (!view || !dc || !m_shown) return;
  const CPoint a = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
  const CPoint b = view->DocToDev(Tools().currentPoint.x, Tools().currentPoint.y);
  PrepareXorDC(view, dc);
  DrawXorLine(dc, a.x, a.y, b.x, b.y);
}

void S2Seg::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  m_shown = false;
  CPoint node;
  if (!PickNode(view, x, y, node)) return;
  Tools().downPoint = Tools().currentPoint = view->DevToDoc(node.x, node.y);
  view->InvalidateArea(nullptr, TRUE);  // the node put in shows
}

void S2Seg::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if ((flags & MK_LBUTTON) && m_path) {
    DrawLine(view, dc);
    Tools().currentPoint = view->DevToDoc(x, y);
    m_shown = true;
    DrawLine(view, dc);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void S2Seg::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_path && view) {
    DrawLine(view, dc);
    m_shown = false;
    const CPoint first = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
    CPoint last;
    if (NodeOfPath(view, x, y, last)) {
      Tools().currentPoint = view->DevToDoc(last.x, last.y);
      Replace(view, kUndoTwoPointSegment, [&](EPath& path, EPath* other) {
        return path.ReplaceByLine(view, first.x, first.y, last.x, last.y, other);
      });
    } else {
      m_before.PutBack();
      view->InvalidateArea(nullptr, TRUE);
    }
  }
  Forget();
  STool::OnLButtonUp(view, dc, flags, x, y);
}

// ---------------------------------------------------------------------------
// Three-point arc

void S3Arc::DrawArc(SView* view, CDC* dc) {
  if (!view || !dc || !m_shown || !m_path) return;
  const CPoint a = view->DocToDev(m_first.x, m_first.y);
  const CPoint b = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
  const CPoint c = view->DocToDev(Tools().currentPoint.x, Tools().currentPoint.y);
  PrepareXorDC(view, dc);
  DrawXorArc(view, dc, a.x, a.y, b.x, b.y, c.x, c.y);
}

void S3Arc::Reset() {
  m_stage = 0;
  m_moving = false;
  m_shown = false;
}

void S3Arc::GiveUp(SView* view, CDC* dc) {
  if (m_stage == 1 && m_path && view) {
    DrawArc(view, dc);
    // The node of the first click goes. A path changed since (by a command,
    // or by Undo) is left as that change made it: the node went with it,
    // or is part of it.
    if (BeforeUnfinishedGesture(view->GetDocument()).path) m_before.PutBack();
    view->InvalidateArea(nullptr, TRUE);
  }
  Reset();
  Forget();
}

void S3Arc::Deactivate(SView* view, CDC* dc) {
  GiveUp(view, dc);
  STool::Deactivate(view, dc);
}

void S3Arc::BeforeHistoryStep(SView* view) { GiveUp(view, nullptr); }

void S3Arc::BeforeCommand(SView* view) {
  // Asked for each window: the one whose drawing holds the path gives the
  // arc up, and repaints.
  if (m_stage == 1 && view && InDrawing(view->GetDocument(), m_path)) GiveUp(view, nullptr);
}

void S3Arc::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_stage == 0) {
    CPoint node;
    if (PickNode(view, x, y, node)) {
      m_first = view->DevToDoc(node.x, node.y);
      view->InvalidateArea(nullptr, TRUE);
    }
    return;
  }
  STool::OnLButtonDown(view, dc, flags, x, y);
  if (m_path) {
    m_shown = true;
    DrawArc(view, dc);
  }
  m_moving = true;
}

void S3Arc::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if ((flags & MK_LBUTTON) && m_moving && m_path) {
    DrawArc(view, dc);
    Tools().currentPoint = view->DevToDoc(x, y);
    DrawArc(view, dc);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void S3Arc::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_stage == 0) {
    if (m_path) m_stage = 1;
    return;
  }
  if (m_path && view) {
    DrawArc(view, dc);
    m_shown = false;
    const CPoint first = view->DocToDev(m_first.x, m_first.y);
    const CPoint through = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
    CPoint last;
    if (NodeOfPath(view, x, y, last)) {
      Tools().currentPoint = view->DevToDoc(last.x, last.y);
      Replace(view, kUndoThreePointArc, [&](EPath& path, EPath* other) {
        return path.ReplaceByArc(view, first.x, first.y, through.x, through.y, last.x, last.y, other);
      });
    } else {
      m_before.PutBack();
      view->InvalidateArea(nullptr, TRUE);
    }
  }
  Forget();
  Reset();
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void S3Arc::OnKeyDown(SView* view, CDC* /*dc*/, UINT key, UINT /*repeat*/, UINT /*flags*/) {
  // Escape gives up the arc begun: the node put in at the first click goes.
  if (key == VK_ESCAPE && m_stage == 1 && !m_moving && view) {
    GiveUp(view, nullptr);
    return;
  }
  if (key == kKeyZ && !MenuModifierDown() && FindTool(kToolZoo)) SetCurrentTool(view, nullptr, kToolZoo, TRUE);
}
