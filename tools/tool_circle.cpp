/*
 * Turns a path or ellipse into a circle, or builds a circle through three clicks; m_mode decides
 * which. In conversion the press finds the element, builds its replacement in m_circle and keeps
 * the list position, and the release swaps the two in the document. With three points, presses
 * gather client pixels in m_points, moves drag the third one, and the release adds the circle.
 * Feedback is drawn in XOR, so a shape has to be drawn a second time with the same values before
 * those values change.
 */
#include "tools/tool_circle.h"

#include <cmath>

#include "color/pen_defaults.h"
#include "document/doc.h"
#include "elements/shapes/circle.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/message.h"
#include "view/view.h"

namespace {

constexpr UINT kStrUndoPathToCircle = 2649;
constexpr UINT kStrGroupRefused = 2515;

CRect BoundsOf(SElem* e, BOOL withPen) {
  CRect b;
  e->GetBounds(&b, withPen);
  b.NormalizeRect();
  return b;
}

}  // namespace

SToolPathToCircle::SToolPathToCircle() : STool(kToolPathToCircle) {}

SToolPathToCircle::~SToolPathToCircle() = default;

// Dropping the points, the circle and the flag together means a release after the switch finds
// nothing left to finish.
void SToolPathToCircle::SetMode(int mode) {
  m_mode = mode;
  m_points.clear();
  m_circle.reset();
  m_converted = 0;
}

// ---------------------------------------------------------------------------
// Conversion of a path or an ellipse

void SToolPathToCircle::Convert(SView* /*view*/, SElem* e) {
  std::unique_ptr<SElem> copy(e->Clone());
  if (!copy) return;
  std::unique_ptr<EPath> q(copy->CloneTransformed(0, 100));
  // Leaving here, or at the radius test below, keeps m_converted at 0, so the release replaces
  // nothing.
  if (!q || q->m_points.empty()) return;
  if (auto* shape = dynamic_cast<EShape*>(e)) q->CopyStyleFrom(shape);
  CRect b;
  q->SElem::GetBounds(&b, FALSE);
  b.NormalizeRect();
  const int cx = (b.left + b.right) / 2, cy = (b.top + b.bottom) / 2;
  // For the corners (0,0), (100,0), (100,100) and (0,100) the centre is (50,50) and each distance
  // 70.71, so the box runs from -21 to 121 on both axes.
  double sum = 0;
  for (const CPoint& p : q->m_points) sum += SCalcul::Distance(p.x, p.y, cx, cy);
  const double m = sum / static_cast<double>(q->m_points.size());
  if (!(m > 0)) return;
  CRect box(static_cast<int>(std::lround(cx - m)), static_cast<int>(std::lround(cy + m)),
            static_cast<int>(std::lround(cx + m)), static_cast<int>(std::lround(cy - m)));
  box.NormalizeRect();
  m_converted = 1;
  m_circle = std::make_unique<ECircle>();
  m_circle->CopyStyleFrom(q.get());
  m_circle->SetExtent(box.left, box.top, box.right, box.bottom);
}

// ---------------------------------------------------------------------------
// Three points

void SToolPathToCircle::DrawMarker(CDC* dc, CPoint p) {
  if (!dc) return;
  dc->Rectangle(p.x - 3, p.y - 3, p.x + 3, p.y + 3);
}

// The circle through the three points and its centre mark, in XOR.
void SToolPathToCircle::DrawFeedback(SView* view, CDC* dc) {
  if (!dc || !m_circle) return;
  const CRect b = BoundsOf(m_circle.get(), FALSE);
  CRect d = view->DocToDevRect(b.left, b.top, b.right, b.bottom);
  d.NormalizeRect();
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  dc->Ellipse(d.left, d.top, d.right, d.bottom);
  if (oldBrush) dc->SelectObject(oldBrush);
  DrawMarker(dc, view->DocToDev((b.left + b.right) / 2, (b.top + b.bottom) / 2));
}

// The circle through the three clicks; false for points on one line, which
// have no circle through them.
bool SToolPathToCircle::Fit(SView* view) {
  const CPoint a = m_points[0], b = m_points[1], c = m_points[2];
  // Twice the signed area of the triangle: (0,0), (10,0), (0,10) give 100, while (0,0), (10,0),
  // (20,0) give 0. Two clicks on the same spot also give 0. The products are taken in long long
  // because they can exceed an int.
  const long long cross = static_cast<long long>(b.x - a.x) * (c.y - a.y) - static_cast<long long>(b.y - a.y) * (c.x - a.x);
  if (cross == 0) {
    m_circle.reset();
    return false;
  }
  if (!m_circle) m_circle = std::make_unique<ECircle>();
  m_circle->ArcThroughPoints(view, a.x, a.y, b.x, b.y, c.x, c.y);
  return true;
}

// ---------------------------------------------------------------------------
// Mouse

void SToolPathToCircle::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc && m_mode == kConvert) {
    m_converted = 0;
    m_circle.reset();
    // Walked from the front of the list and ended at the first path or ellipse hit, even when its
    // conversion fails.
    for (auto it = doc->m_elements.begin(); it != doc->m_elements.end() && !m_converted; ++it) {
      SElem* e = *it;
      if (!e || e->m_erased) continue;
      const bool hit = e->HitTest(view, x, y, 0) != 0;
      if ((e->IsPath() || e->IsEllipse()) && hit) {
        // The iterator is used again at the release, so the element must stay in the list until
        // then.
        m_position = it;
        Convert(view, e);
        if (!m_converted) m_circle.reset();
        break;
      }
      if (hit && e->IsPicture()) AfxMessageBox(kStrGroupRefused);
    }
  } else if (doc && m_mode == kThreePoints) {
    auto own = view->CreateClientDC();
    CDC* xdc = own ? own.get() : dc;
    PrepareXorDC(view, xdc);
    if (m_points.size() >= 3) m_points.clear();
    DrawMarker(xdc, CPoint(x, y));
    m_points.emplace_back(x, y);
    if (m_points.size() == 3 && Fit(view)) DrawFeedback(view, xdc);
  }
  STool::OnLButtonDown(view, dc, flags, x, y);
}

void SToolPathToCircle::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (view && m_mode == kThreePoints && (flags & MK_LBUTTON) && m_points.size() == 3) {
    auto own = view->CreateClientDC();
    CDC* xdc = own ? own.get() : dc;
    PrepareXorDC(view, xdc);
    // The old marker and circle are drawn again first, which erases them; only then may
    // m_points[2] change. When Fit fails it drops m_circle, so the next move has no circle to
    // erase and the XOR drawing stays in balance.
    DrawMarker(xdc, m_points[2]);
    DrawFeedback(view, xdc);
    m_points[2] = CPoint(x, y);
    DrawMarker(xdc, m_points[2]);
    if (Fit(view)) DrawFeedback(view, xdc);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolPathToCircle::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc && m_mode == kConvert) {
    if (m_converted && m_circle) {
      SElem* e = *m_position;
      // Taken before the swap, so that the repaint also covers the area the old element leaves.
      const CRect old = BoundsOf(e, TRUE);
      doc->SaveElementForUndo(e, true, kStrUndoPathToCircle, true);
      view->RemoveTracker();
      SElem* n = m_circle->Clone();
      n->Select(TRUE);
      if (auto* c = dynamic_cast<EShape*>(n)) c->CopyStyleFrom(m_circle.get());
      // The circle joins the step of the element it replaces: one Undo
      // brings the element back and takes the circle away.
      doc->InsertElementBefore(m_position, n, false);
      m_circle.reset();
      if (GetCurrentToolId() == kToolSel) view->RebuildTracker();
      CRect area = BoundsOf(n, FALSE);
      area.UnionRect(area, old);
      doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
    }
    m_converted = 0;
  } else if (doc && m_mode == kThreePoints && m_points.size() == 3) {
    view->RemoveTracker();
    // Fits the points once more. The third is where the last press or move left it, since the
    // release position is not used for it.
    if (Fit(view)) {
      SElem* n = m_circle->Clone();
      n->SetPenColor(CurrentPen.lopnColor, 0);
      n->SetPenStyle(static_cast<int>(CurrentPen.lopnStyle), 0);
      n->SetPenWidth(static_cast<int>(CurrentPen.lopnWidth.x), 0);
      n->SetBrushColor(CurrentBrush.lbColor, 0);
      n->SetBrushStyle(static_cast<int>(CurrentBrush.lbStyle), 0);
      n->Select(TRUE);
      // The new circle is selected but not yet in the document, so clearing at this point leaves
      // it as the only selection.
      doc->ClearSelection();
      doc->AddElement(n, true);
      const CRect area = BoundsOf(n, TRUE);
      doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
    } else {
      view->InvalidateArea(nullptr, TRUE);  // the markers go
    }
    m_circle.reset();
    m_points.clear();
  }
  STool::OnLButtonUp(view, dc, flags, x, y);
}
