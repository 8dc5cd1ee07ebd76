// The envelope edit of the distortion tool: its start, apply and cancel,
// the drawing of the envelope and the mouse.
#include <algorithm>
#include <iterator>
#include <vector>

#include "document/doc.h"
#include "elements/elem.h"
#include "elements/services.h"
#include "geometry/helpers.h"
#include "platform/gfx/dc.h"
#include "tools/effects/tool_distortion.h"
#include "view/view.h"

namespace {

// Bends the selected elements through a lattice of 4 x 4 point boxes: one box, or four side by
// side when m_eightPoints is set. DrawEnvelope starts an edit when none runs, and m_suspended
// stays 0 while it lasts. A press picks a lattice point, moves shift that point and the drawn
// envelope, and the release completes the lattice and bends the elements. Apply keeps the result,
// while Deactivate goes through EndEdit, which resets the elements and takes back the undo step
// still held in m_undoStep. The frame's callbacks are optional.
DistortionFrame& Frame() {
  static DistortionFrame frame;
  return frame;
}

void EnableFrame(bool enable) {
  if (Frame().enableFrame) Frame().enableFrame(enable);
}

// The live selected elements, taken before a walk that may add elements.
std::vector<SElem*> LiveSelection(SDoc* doc) {
  std::vector<SElem*> out;
  // A null document gives an empty list, so callers can loop over the result without a test of
  // their own.
  if (doc == nullptr) return out;
  for (SElem* e : doc->m_elements)
    if (e != nullptr && !e->m_erased && e->IsSelected()) out.push_back(e);
  return out;
}

constexpr UINT kDistortionUndoLabel = 2509;  // "&Annule   Distorsion"

}  // namespace

void SetDistortionFrame(DistortionFrame frame) { Frame() = std::move(frame); }

// ---------------------------------------------------------------------------
// The edit

void SToolDistortion::StartFromSelection(SView* view) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc == nullptr) return;
  // The boxes go before the early returns below: a start that finds nothing to bend leaves no
  // lattice from an earlier edit for the mouse to hit.
  m_boxes.clear();
  m_shownEnvelope = CRect();
  bool any = false;
  for (SElem* e : LiveSelection(doc)) any = any || !(e->IsRegistre() || e->IsShadow());
  if (!any) return;  // nothing to bend: no edit, no undo step
  // Registration elements and shadows are deselected before the bounds are measured and the undo
  // step is saved, so neither takes them in as part of the selection.
  for (SElem* e : doc->m_elements)
    if (e != nullptr && (e->IsRegistre() || e->IsShadow())) e->Select(FALSE);
  doc->RecomputeSelectionKinds(doc->m_elements);
  CRect bounds = doc->GetSelectionBounds(false, 1, false);
  bounds.NormalizeRect();
  if (m_panel == nullptr && Frame().openPanel) m_panel = Frame().openPanel(view);
  if (m_panel != nullptr) m_panel->SetView(view);

  // The step must be saved before BeginDistortion touches the elements, or a revert would bring
  // back elements already prepared for bending.
  doc->SaveSelectionForUndo(false, kDistortionUndoLabel, true);
  // EndEdit compares this number with the document's current step. If it kept 7 and the document
  // has since gone to 8, the last step is not this edit's and is left alone.
  m_undoStep = doc->m_undoStep;
  for (SElem* e : LiveSelection(doc)) {
    if (e->IsSuperPath()) {
      e->Select(TRUE);  // stays selected with its parts, but does not bend
      continue;
    }
    e->BeginDistortion(m_linesToCurves ? 1 : 0, 0, 0);
  }
  LayStartBoxes(bounds.left, bounds.top, bounds.right, bounds.bottom);
  // Cleared only once the lattice is laid; the early returns above leave a suspended tool
  // suspended, which DrawEnvelope checks after calling here.
  m_suspended = 0;
  CRect dev = view->DocToDevRect(bounds.left, bounds.top, bounds.right, bounds.bottom);
  dev.NormalizeRect();
  // DrawAnchors reaches 4 pixels beyond each corner, so 8 covers the squares with some room.
  dev.InflateRect(8, 8);  // the handles stand out of the rectangle
  view->InvalidateArea(&dev, TRUE);
}

void SToolDistortion::Apply(SView* view, CDC* dc) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc == nullptr || m_suspended) return;
  // Ellipses, circles and texts add their bent paths to the active document.
  ElemDocument* active = GetActiveElemDocument();
  SetActiveElemDocument(doc);
  // The count marks where the additions begin: with 5 elements before the loop and 2 paths added,
  // the walk at the end selects indexes 5 and 6. This relies on new elements going to the end of
  // the list.
  const std::size_t kept = doc->m_elements.size();  // the bent paths come after
  for (SElem* e : LiveSelection(doc)) {
    if (e->IsSuperPath()) continue;
    e->RestoreDistortionSource(0);
  }
  // The previous active document comes back as soon as the paths are added, so the rest of the
  // program does not go on working in this one.
  SetActiveElemDocument(active);
  doc->RecomputeSelectionKinds(doc->m_elements);
  doc->SetModified(TRUE);
  // Zero also tells EndEdit, which the tool switch below reaches, not to revert the step. Clearing
  // m_panel likewise spares the panel a second close, with false.
  m_undoStep = 0;  // the step now holds a kept edit
  if (Frame().closePanel) Frame().closePanel(true);
  m_panel = nullptr;
  // The switch ends the edit; its restore finds nothing left to restore.
  SetCurrentTool(view, dc, kToolSel, TRUE);
  // The bent paths that took the place of ellipses, circles and texts stand
  // selected, as a bent path stays.
  auto it = std::next(doc->m_elements.begin(), static_cast<std::ptrdiff_t>(kept));
  for (; it != doc->m_elements.end(); ++it)
    if (SElem* e = *it; e != nullptr && !e->m_erased) e->Select(TRUE);
  doc->RecomputeSelectionKinds(doc->m_elements);
  view->RebuildTracker();
  view->InvalidateArea(nullptr, TRUE);
  EnableFrame(true);
}

void SToolDistortion::EndEdit(SView* view) {
  // Read before m_suspended is set below; otherwise the elements would never be reset.
  const bool running = !m_suspended;
  m_linesToCurves = 1;
  m_curvedEdges = 1;
  m_shapes = 0;
  m_suspended = 1;
  m_dragging = 0;
  m_hitPos = DistortionGridPos{};
  m_selectedBox = -1;
  m_eightPoints = 0;
  m_boxes.clear();
  m_shownEnvelope = CRect();
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc != nullptr && running) {
    for (SElem* e : LiveSelection(doc)) {
      // The kept copy carries no undo bookkeeping: the element keeps its own.
      const int step = e->m_stepNumber;
      const auto label = e->m_labelId;
      e->ResetDistortion();
      e->m_stepNumber = step;
      e->m_labelId = label;
    }
    // A cancelled edit leaves no undo step behind.
    if (m_undoStep != 0 && doc->m_undoStep == m_undoStep) doc->RevertLastStep(view);
  }
  m_undoStep = 0;
  if (m_panel != nullptr && Frame().closePanel) Frame().closePanel(false);
  m_panel = nullptr;
  if (view) view->InvalidateArea(nullptr, TRUE);
  EnableFrame(true);
  Tools().currentTool = kToolSel;
}

void SToolDistortion::ResetFreeHand(SView* view) {
  if (m_suspended || m_boxes.empty()) return;
  m_shapes = 0;
  m_linesToCurves = 1;
  m_curvedEdges = 1;
  m_dragging = 0;
  m_hitPos = DistortionGridPos{};
  m_selectedBox = -1;
  SetEightPoints(0);
  // Box 0 is the only one drawn without eight points. It has to be laid before RebuildSources,
  // which bends the elements by the lattice as it then stands.
  LayRoundedGrid(Box(0));
  RebuildSources(view);
  if (m_panel != nullptr) m_panel->ResetPanel();
  if (view) view->InvalidateArea(nullptr, TRUE);
}

void SToolDistortion::RebuildSources(SView* view) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc == nullptr) return;
  // Paths and pictures drop their present bend first, with the current choice for lines and
  // curves, so that ApplyToSelection starts afresh instead of from the old setting.
  for (SElem* e : LiveSelection(doc))
    if (e->IsPath() || e->IsPicture()) e->CancelDistortion(view, m_linesToCurves ? 1 : 0);
  ApplyToSelection(view);
}

// ---------------------------------------------------------------------------
// Drawing

void SToolDistortion::DrawEnvelope(SView* view, CDC* dc, int xorOnly) {
  if (view == nullptr || dc == nullptr) return;
  if (m_suspended) StartFromSelection(view);
  // Still suspended here means that the start found nothing to bend. Four boxes are required even
  // for the single-box envelope, as the tables below index up to box 3.
  if (m_suspended || m_boxes.size() < 4) return;
  SDoc* doc = view->GetDocument();
  if (!xorOnly && doc != nullptr) {
    CRect clip;
    dc->GetClipBox(&clip);
    clip.NormalizeRect();
    clip.InflateRect(25, 25);
    for (SElem* e : doc->m_elements) {
      if (e == nullptr || e->m_erased || !e->IsSelected() || e->IsPath()) continue;
      // Elements that do not take the bent shape themselves show their bent copies.
      for (SElem* copy : e->m_distortionSources)
        if (copy != nullptr) copy->Draw(view, dc, clip.left, clip.top, clip.right, clip.bottom, R2_COPYPEN);
    }
  }
  CPen pen(PS_DASH, 1, RGB(128, 0, 0));
  CPen* old = dc->SelectObject(&pen);
  auto dev = [&](int b, int r, int c) {
    const CPoint p = Box(b).G(r, c);
    return view->DocToDev(p.x, p.y);
  };
  if (m_curvedEdges) {
    struct Edge {
      int box;
      bool row;
      int index;
    };
    static constexpr Edge kOne[] = {{0, true, 0}, {0, true, 3}, {0, false, 0}, {0, false, 3}};
    // Box 1 continues box 0 past column 3, box 2 continues it past row 3, and box 3 lies
    // diagonally opposite. Only the eight outer sides are listed; the sides shared by two boxes
    // are not drawn.
    static constexpr Edge kFour[] = {{0, true, 0},  {1, true, 0}, {1, false, 3}, {3, false, 3},
                                     {3, true, 3},  {2, true, 3}, {2, false, 0}, {0, false, 0}};
    const Edge* b = m_eightPoints ? kFour : kOne;
    const Edge* e = m_eightPoints ? std::end(kFour) : std::end(kOne);
    for (; b != e; ++b) {
      POINT pts[4];
      for (int i = 0; i < 4; ++i) {
        // A row edge runs through the columns and a column edge through the rows. {1, false, 3}
        // gives G(0,3), G(1,3), G(2,3) and G(3,3) of box 1: start, two control points and end of
        // one Bezier.
        const CPoint d = b->row ? dev(b->box, b->index, i) : dev(b->box, i, b->index);
        pts[i] = POINT{d.x, d.y};
      }
      dc->PolyBezier(pts, 4);
    }
  } else {
    struct Pos {
      int box, row, col;
    };
    static constexpr Pos kOne[] = {{0, 0, 0}, {0, 0, 3}, {0, 3, 3}, {0, 3, 0}};
    // The order goes round the outline, since each point is joined to the one before. A middle
    // shared by two boxes appears once: box 0's (0,3) also stands for box 1's (0,0).
    static constexpr Pos kFour[] = {{0, 0, 0}, {0, 0, 3}, {1, 0, 3}, {1, 3, 3},
                                    {3, 3, 3}, {3, 3, 0}, {2, 3, 0}, {2, 0, 0}};
    const Pos* b = m_eightPoints ? kFour : kOne;
    const Pos* e = m_eightPoints ? std::end(kFour) : std::end(kOne);
    const CPoint first = dev(b->box, b->row, b->col);
    dc->MoveTo(first.x, first.y);
    for (const Pos* p = b + 1; p != e; ++p) {
      const CPoint d = dev(p->box, p->row, p->col);
      dc->LineTo(d.x, d.y);
    }
    dc->LineTo(first.x, first.y);
  }
  DrawAnchors(view, dc);
  // The old pen must be back in the device context before the local pen is destroyed at the end of
  // the method.
  dc->SelectObject(old);
  m_shownEnvelope = GridHull();
}

void SToolDistortion::DrawAnchors(SView* view, CDC* dc) {
  struct Pos {
    int box, row, col;
  };
  static constexpr Pos kOne[] = {{0, 0, 0}, {0, 0, 3}, {0, 3, 0}, {0, 3, 3}};
  // Each shared middle is listed once. Under the R2_NOTXORPEN mode set by OnMouseMove, a square
  // drawn twice would cancel itself out.
  static constexpr Pos kFour[] = {{0, 0, 0}, {0, 0, 3}, {1, 0, 3}, {1, 3, 3},
                                  {2, 0, 0}, {2, 3, 0}, {3, 3, 0}, {3, 3, 3}};
  const Pos* b = m_eightPoints ? kFour : kOne;
  const Pos* e = m_eightPoints ? std::end(kFour) : std::end(kOne);
  for (; b != e; ++b) {
    const CPoint p = Box(b->box).G(b->row, b->col);
    const CPoint d = view->DocToDev(p.x, p.y);
    // The offsets are in device pixels, so the squares measure 8 pixels across at every zoom.
    dc->MoveTo(d.x - 4, d.y - 4);
    dc->LineTo(d.x + 4, d.y - 4);
    dc->LineTo(d.x + 4, d.y + 4);
    dc->LineTo(d.x - 4, d.y + 4);
    dc->LineTo(d.x - 4, d.y - 4);
  }
}

// ---------------------------------------------------------------------------
// Mouse

CPoint SToolDistortion::DraggedPoint(SView* view, UINT flags, int x, int y) const {
  CPoint q = view->DevToDoc(x, y);
  const CPoint down = Tools().downPoint;
  // Shift holds the move to one axis; read from this event, never from a
  // remembered key state.
  if (flags & MK_SHIFT) {
    if (IsAngleNearVertical(q.x, q.y, down.x, down.y))
      q.x = down.x;
    else
      q.y = down.y;
  }
  // An anchor goes to the pointer itself; another point keeps its offset from it. With origin
  // (100,200), press (90,190) and pointer (120,195), the point goes to (130,205).
  if (m_anchor) return q;
  return CPoint(m_dragOrigin.x + (q.x - down.x), m_dragOrigin.y + (q.y - down.y));
}

void SToolDistortion::WriteDragged(CPoint p) {
  const int r = m_hitPos.row, c = m_hitPos.col;
  Box(m_selectedBox).G(r, c) = p;
  // Without the copies the outline would tear: moving (3,0) of box 0 has to move (0,0) of box 2
  // too, because the outer edges of both boxes meet there.
  if (!m_eightPoints) return;
  // The middles of the lattice's sides are stored twice.
  if (m_selectedBox == 0 && r == 3 && c == 0) Box(2).G(0, 0) = p;
  if (m_selectedBox == 0 && r == 0 && c == 3) Box(1).G(0, 0) = p;
  if (m_selectedBox == 1 && r == 3 && c == 3) Box(3).G(0, 3) = p;
  if (m_selectedBox == 2 && r == 3 && c == 3) Box(3).G(3, 0) = p;
}

void SToolDistortion::Deactivate(SView* view, CDC* /*dc*/) { EndEdit(view); }

void SToolDistortion::OnLButtonDblClk(SView* view, CDC* /*dc*/, UINT /*flags*/, int /*x*/, int /*y*/) {
  ResetFreeHand(view);
}

void SToolDistortion::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  m_dragging = 0;
  if (!m_suspended && view != nullptr && !m_boxes.empty()) {
    HitHandle(&m_hitPos, view, x, y);
    if (m_hitPos.row >= 0 && m_selectedBox >= 0) {
      const CPoint g = Box(m_selectedBox).G(m_hitPos.row, m_hitPos.col);
      if (!m_anchor) m_dragOrigin = g;
      const CPoint d = view->DocToDev(g.x, g.y);
      // The press handed to STool is moved onto the lattice point, so a click a few pixels off
      // does not count as part of the drag.
      x = d.x;
      y = d.y;
      m_dragging = 1;
    }
  }
  STool::OnLButtonDown(view, dc, flags, x, y);
}

void SToolDistortion::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_dragging && view != nullptr && dc != nullptr) {
    const int old = dc->SetROP2(R2_NOTXORPEN);
    DrawEnvelope(view, dc, 1);
    dc->SetROP2(old);
    // Only the lattice changes during the drag; the elements are bent once, at the release.
    WriteDragged(DraggedPoint(view, flags, x, y));
    DrawEnvelope(view, dc, 1);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
}

void SToolDistortion::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_dragging && view != nullptr) {
    // A press released on the same spot leaves both lattice and elements untouched.
    if (Tools().downPoint != Tools().currentPoint) {
      WriteDragged(DraggedPoint(view, flags, x, y));
      const int r = m_hitPos.row, c = m_hitPos.col;
      if (m_anchor && m_curvedEdges) {
        if (r != 0 || c != 0) RecomputeInterior();
      } else if (m_anchor) {
        StraightenEdges();
      } else {
        RecomputeInterior();
      }
      // Comes after the interior or the edges have been brought in line with the dragged point,
      // since the bend uses the whole lattice.
      ApplyToSelection(view);
    }
  }
  m_hitPos = DistortionGridPos{};
  m_dragging = 0;
  m_anchor = 0;
  STool::OnLButtonUp(view, dc, flags, x, y);
}
