/*
 * Rounds or notches corners where two straight sides of a path meet. Each gesture ends in
 * OnLButtonUp, which stops if there is still no radius after asking, then calls Click when the
 * pointer is back at the press point and Drag otherwise. Both locate the corner in the path's two
 * parallel lists, m_kinds with one entry per node and m_points with one or three per node, save
 * the path for undo, and let FilletCorner edit the lists. The radius stays in the tool between
 * gestures, while the prompt is shared by all instances.
 */
#include "tools/tool_round.h"

#include <cmath>
#include <cstdlib>

#include "document/doc.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/message.h"
#include "view/view.h"

namespace {

constexpr UINT kStrUndoRoundCorner = 2410;
constexpr UINT kStrSegmentTooShort = 2411;
constexpr UINT kStrNeedTwoSegments = 2412;
constexpr UINT kStrRadiusNotZero = 95400;

SToolRoundCorner::RadiusPrompt& Prompt() {
  // Built on first use, so it can be set at any point of start-up. Until SetRadiusPrompt is called
  // it is empty and AskRadius does nothing.
  static SToolRoundCorner::RadiusPrompt prompt;
  return prompt;
}

// Points a node takes in m_points, the last being its end. A running sum begun at -1 gives the end
// indices: Move, Line, Arc, Line end at 0, 1, 4 and 5.
int Advance(int kind) { return kind == kNodeBezier || kind == kNodeArc ? 3 : 1; }

double SegmentLength(const EPath* p, int a, int b) {
  return SCalcul::Distance(p->m_points[a].x, p->m_points[a].y, p->m_points[b].x, p->m_points[b].y);
}

CRect BoundsOf(SElem* e) {
  CRect b;
  e->GetBounds(&b, FALSE);
  b.NormalizeRect();
  return b;
}

}  // namespace

void SToolRoundCorner::SetRadiusPrompt(RadiusPrompt prompt) { Prompt() = std::move(prompt); }

void SToolRoundCorner::AskRadius(SView* view) {
  if (!view || !Prompt()) return;
  double value = view->ToDisplayUnit(m_radius != 0.0 ? m_radius : 5000.0);
  // Cancelling keeps the radius already set. The sign of a typed value is kept too, because
  // FilletCorner cuts a notch for a negative one.
  if (!Prompt()(value)) return;
  m_radius = view->FromDisplayUnit(value);
  // Under one unit is no radius: the corners would take arcs of no length.
  // Said, and left without a radius, so that the next corner asks again.
  if (std::abs(m_radius) < 1.0) {
    m_radius = 0.0;
    AfxMessageBox(kStrRadiusNotZero);
  }
}

void SToolRoundCorner::OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDblClk(view, dc, flags, x, y);
  AskRadius(view);
}

void SToolRoundCorner::OnKeyDown(SView* view, CDC* /*dc*/, UINT key, UINT /*repeat*/, UINT /*flags*/) {
  if (key == 0x52 && !MenuModifierDown()) AskRadius(view);
}

// ---------------------------------------------------------------------------
// Rubber band

void SToolRoundCorner::DrawBand(SView* view, CDC* dc) {
  if (!view || !dc) return;
  const CPoint d = Tools().downPoint, c = Tools().currentPoint;
  CPen pen(PS_DASH, 1, RGB(128, 0, 0));
  CPen* old = dc->SelectObject(&pen);
  // In this mode a second draw of the same band removes the first, so calls go in pairs, with the
  // two shared points unchanged between them.
  const int rop = dc->SetROP2(R2_NOTXORPEN);
  // Round from the pointer's corner: the dashes start under the pointer.
  const CPoint pts[5] = {view->DocToDev(c.x, c.y), view->DocToDev(d.x, c.y), view->DocToDev(d.x, d.y),
                         view->DocToDev(c.x, d.y), view->DocToDev(c.x, c.y)};
  dc->Polyline(pts, 5);
  dc->SetROP2(rop);
  if (old) dc->SelectObject(old);
}

void SToolRoundCorner::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (!(flags & MK_LBUTTON)) {
    STool::OnMouseMove(view, dc, flags, x, y);
    return;
  }
  DrawBand(view, dc);
  STool::OnMouseMove(view, dc, flags, x, y);
  DrawBand(view, dc);
}

// ---------------------------------------------------------------------------
// Fillet

void SToolRoundCorner::FilletCorner(EPath* path, int node, int previous, int corner, int next, bool wrap,
                                    double radius) {
  auto& pts = path->m_points;
  // Copied before the list is edited, since the erase and the inserts shift the points.
  const CPoint P = pts[previous], C = pts[corner], N = pts[next];
  const double r = std::abs(radius);
  CPoint q1 = C, q2 = C;
  // Both cut points lie r back from the corner. With P (0, 0), C (1000, 0), N (1000, 1000) and r
  // 200, q1 is (800, 0) and q2 is (1000, 200).
  SCalcul::ExtendSegment(P.x, P.y, &q1, -r);
  SCalcul::ExtendSegment(N.x, N.y, &q2, -r);
  // The centre: where the perpendiculars to the two sides through q1 and q2
  // meet.
  const double ax = C.x - P.x, ay = C.y - P.y, bx = N.x - C.x, by = N.y - C.y;
  const double det = -ay * bx + ax * by;  // of the directions (-ay, ax) and (-by, bx)
  pts.erase(pts.begin() + corner);
  // The start of a closed path is the same place as its closing point, so it must move to q2 as
  // well or the outline would no longer meet itself.
  if (wrap) pts[0] = q2;
  auto& kinds = path->m_kinds;
  // Parallel sides have perpendiculars that never meet, so there is no centre and a plain line
  // joins q1 to q2.
  if (std::abs(det) < 1e-9) {
    pts.insert(pts.begin() + corner, {q1, q2});
    kinds.insert(kinds.begin() + node + 1, kNodeLine);
    return;
  }
  // q1 + t (-ay, ax) = q2 + s (-by, bx)
  const double dx = q2.x - q1.x, dy = q2.y - q1.y;
  // The dot product with (bx, by) removes s. In the example above dx and dy are 200, t is 200 *
  // 1000 / 1000000 = 0.2 and the centre is (800, 200).
  const double t = (dx * bx + dy * by) / (-ay * bx + ax * by);
  const CPoint O(static_cast<int>(q1.x - ay * t), static_cast<int>(q1.y + ax * t));
  const int turn = SCalcul::IsClockwiseTurn(q1.x, q1.y, C.x, C.y, q2.x, q2.y) ? 1 : 0;
  // An arc node holds its centre, its direction in the x of the second point, and its end; q1 ends
  // the line before it. The notch is centred on the old corner and turns the other way.
  if (radius > 0)
    pts.insert(pts.begin() + corner, {q1, O, CPoint(turn, 0), q2});
  else
    pts.insert(pts.begin() + corner, {q1, C, CPoint(!turn, 0), q2});
  kinds.insert(kinds.begin() + node + 1, kNodeArc);
}

// ---------------------------------------------------------------------------
// Click and drag

void SToolRoundCorner::Click(SView* view, int x, int y) {
  SDoc* doc = view->GetDocument();
  const CPoint c = view->DevToDoc(x, y);
  EPath* path = nullptr;
  for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend(); ++it) {
    SElem* e = *it;
    if (!e || e->m_erased || !e->IsPath()) continue;
    if (e->HitNode(view, x, y, 0)) {
      path = dynamic_cast<EPath*>(e);
      break;
    }
  }
  if (!path) return;
  const int N = static_cast<int>(path->m_kinds.size());
  const int P = static_cast<int>(path->m_points.size());
  if (N <= 2) return;
  const CRect old = BoundsOf(path);
  // The nearest node by its end point; a later node wins a tie.
  int best = -1, bestIndex = -1, index = -1;
  double bestDistance = 1e11;
  for (int n = 0; n < N; ++n) {
    index += Advance(path->m_kinds[n]);
    if (index < 0 || index >= P) break;
    const double d = std::abs(path->m_points[index].x - c.x) + std::abs(path->m_points[index].y - c.y);
    if (d <= bestDistance) {
      bestDistance = d;
      best = n;
      bestIndex = index;
    }
  }
  if (best < 0) return;
  const bool closed = path->m_closed != 0;
  const auto line = [&](int n) { return n >= 0 && n < N && path->m_kinds[n] == kNodeLine; };
  bool corner = false;
  int lineNode = best;
  // On a closed path node 0 and node N - 1 are one corner, between the last segment and segment 1,
  // and the line to shorten is node N - 1. The ends of an open path are refused.
  if (best == 0) {
    corner = closed && line(N - 1) && line(1);
    lineNode = N - 1;
  } else if (best == N - 1) {
    corner = closed && line(best) && line(1);
  } else {
    corner = line(best) && line(best + 1);
  }
  if (!corner) {
    AfxMessageBox(kStrNeedTwoSegments);
    return;
  }
  int previous, at, next;
  bool wrap = false;
  if (bestIndex == 0 || bestIndex == P - 1) {
    previous = P - 2;
    at = P - 1;
    next = 1;
    wrap = true;
  } else {
    previous = bestIndex - 1;
    at = bestIndex;
    next = bestIndex + 1;
  }
  // Each side must exceed the radius by more than 100 units: with a radius of 500, a side of 600
  // is refused and one of 601 passes.
  const double limit = std::abs(m_radius) + 100;
  if (SegmentLength(path, previous, at) <= limit || SegmentLength(path, next, at) <= limit) {
    AfxMessageBox(kStrSegmentTooShort);
    AskRadius(view);
    return;
  }
  // Saved after the last test and before the first change, so a refused click leaves no undo
  // record.
  doc->SaveElementForUndo(path, false, kStrUndoRoundCorner, true);
  FilletCorner(path, lineNode, previous, at, next, wrap, m_radius);
  path->RecalcBounds(1);
  doc->SetModified(TRUE);
  CRect area = BoundsOf(path);
  area.UnionRect(area, old);
  doc->InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
}

void SToolRoundCorner::Drag(SView* view) {
  SDoc* doc = view->GetDocument();
  const CPoint a = view->DocToDev(Tools().downPoint.x, Tools().downPoint.y);
  const CPoint b = view->DocToDev(Tools().currentPoint.x, Tools().currentPoint.y);
  CRect band(a.x, a.y, b.x, b.y);
  band.NormalizeRect();
  if (band.IsRectEmpty()) return;
  const double limit = std::abs(m_radius) + 100;
  bool tooShort = false;  // a corner passed over: a side too short for the radius
  bool rounded = false;
  for (auto it = doc->m_elements.rbegin(); it != doc->m_elements.rend(); ++it) {
    auto* path = dynamic_cast<EPath*>(*it);
    if (!path || path->m_erased || !path->IsPath() || !path->IsInsideRect(view, band)) continue;
    if (path->m_kinds.size() <= 2) continue;
    bool recorded = false;
    int g = 0;
    for (int e = 1; e < static_cast<int>(path->m_kinds.size()); ++e) {
      // Read again on each pass because FilletCorner lengthens both lists. After a corner at g = 2
      // the new arc is the next node and ends at 5, so the following pass adds 3 to g and skips
      // it.
      const int N = static_cast<int>(path->m_kinds.size());
      const int P = static_cast<int>(path->m_points.size());
      g += Advance(path->m_kinds[e]);
      if (g >= P) break;
      const bool isLine = path->m_kinds[e] == kNodeLine;
      const bool inner = e + 1 < N && isLine && path->m_kinds[e + 1] == kNodeLine;
      const bool last = e == N - 1 && path->m_closed && isLine && N > 1 && path->m_kinds[1] == kNodeLine;
      if (!inner && !last) continue;
      const bool wrap = g == P - 1;
      if (!wrap && !inner) continue;
      const int previous = g - 1, at = g, next = wrap ? 1 : g + 1;
      if (next >= P) continue;
      // The lengths are those left by corners already rounded: with a radius of 450, a side of
      // 1000 cut at one end has 550 left and is refused at the other.
      if (SegmentLength(path, previous, at) <= limit || SegmentLength(path, next, at) <= limit) {
        tooShort = true;
        continue;
      }
      if (!recorded) {
        doc->SaveElementForUndo(path, false, kStrUndoRoundCorner, true);
        recorded = true;
      }
      FilletCorner(path, e, previous, at, next, wrap, m_radius);
    }
    if (recorded) {
      path->RecalcBounds(1);
      doc->SetModified(TRUE);
      rounded = true;
    }
  }
  band.InflateRect(2, 2);
  view->InvalidateArea(&band, TRUE);
  // Corners in the rectangle, none of them with sides long enough: said, as
  // for a clicked corner, and the radius asked again.
  if (tooShort && !rounded) {
    AfxMessageBox(kStrSegmentTooShort);
    AskRadius(view);
  }
}

void SToolRoundCorner::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  // Noted before the base handler runs, so that nothing it does to the shared state can change the
  // answer.
  const bool gesture = Tools().rubberPen != nullptr;
  if (gesture && !(Tools().downPoint == Tools().currentPoint)) DrawBand(view, dc);
  STool::OnLButtonUp(view, dc, flags, x, y);
  if (!view || !view->GetDocument() || !gesture) return;
  if (m_radius == 0.0) AskRadius(view);
  // A radius of 0 (the prompt cancelled before any radius was given) would
  // put arcs of no length in the paths: nothing is changed.
  if (m_radius == 0.0) return;
  if (Tools().downPoint == Tools().currentPoint)
    Click(view, x, y);
  else
    Drag(view);
}
