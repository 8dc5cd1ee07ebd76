/*
 * Places registration marks, one per click or five around the selection. A press sets m_rubber and
 * draws an outline, moves redraw it, and the release makes the mark, so a non-empty m_rubber means
 * that a placement is under way. m_lastMark and m_dblClickGuard carry the state from the first
 * click of a double-click to its end: the mark just placed is left out of the measured selection,
 * and the last release places nothing more.
 */
#include "tools/effects/tool_registre.h"

#include "document/doc.h"
#include "elements/shapes/registre.h"
#include "platform/gfx/dc.h"
#include "platform/profile.h"
#include "view/view.h"

namespace {

// A mark is built in the square (0, 0)-(5000, 5000), half an inch wide.
constexpr int kMarkSize = 5000;
constexpr int kMarkCentre = kMarkSize / 2;

// The selection's bounds, without one element.
CRect SelectionBoundsWithout(SDoc* doc, const SElem* exclude) {
  SElem* hidden = nullptr;
  for (SElem* e : doc->m_elements)
    if (e == exclude && !e->m_erased && e->IsSelected()) hidden = e;
  if (hidden) hidden->Select(FALSE);
  const CRect b = doc->GetSelectionBounds(false, 0, false);
  if (hidden) hidden->Select(TRUE);
  return b;
}

void InvalidateMark(SView* view, SDoc* doc, SElem* mark) {
  CRect b;
  mark->GetBounds(&b, TRUE);
  doc->InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
}

}  // namespace

SToolRegistre::SToolRegistre() : STool(kToolRegistre) { m_rubber.SetRectEmpty(); }

SToolRegistre& RegistreTool() {
  static SToolRegistre tool;
  return tool;
}

void SToolRegistre::SetMarkKind(int style) { m_style = (style < 1 || style > 5) ? 1 : style; }

void SToolRegistre::StoreStyle() { WriteProfileInt("Cut", "Reg", m_style); }

void SToolRegistre::Deactivate(SView*, CDC*) {
  m_dblClickGuard = 0;
  m_lastMark = nullptr;
}

CRegistre* SToolRegistre::MakeMark(CPoint centre) const {
  auto* mark = new CRegistre(0);
  mark->BuildMarks(m_style, {}, {});
  // Shifts the mark from its building square to the target: for the centre (10000,6000) it covers
  // (7500,3500)-(12500,8500). The caller owns the mark until it is added to a document.
  mark->Move(kMarkCentre, kMarkCentre, centre.x, centre.y);
  return mark;
}

void SToolRegistre::DrawRubber(SView* view, CDC* dc, CPoint centre) {
  if (!view || !dc || m_rubber.IsRectEmpty()) return;
  const int half = kMarkSize / 2;
  CRect d = view->DocToDevRect(centre.x - half, centre.y - half, centre.x + half, centre.y + half);
  d.NormalizeRect();
  // In this mode the same rectangle drawn twice restores the screen, so each outline must be
  // erased at the very point where it was drawn.
  const int saved = dc->SetROP2(R2_NOTXORPEN);
  CGdiObject* brush = dc->SelectStockObject(HOLLOW_BRUSH);
  CGdiObject* pen = dc->SelectStockObject(BLACK_PEN);
  dc->Rectangle(d.left, d.top, d.right, d.bottom);
  if (pen) dc->SelectObject(pen);
  if (brush) dc->SelectObject(brush);
  dc->SetROP2(saved);
}

void SToolRegistre::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  STool::OnLButtonDown(view, dc, flags, x, y);
  const CPoint c = Tools().downPoint;
  // Must be set before the drawing, as DrawRubber does nothing while m_rubber is empty.
  m_rubber.SetRect(c.x - kMarkCentre, c.y - kMarkCentre, c.x - kMarkCentre + kMarkSize,
                   c.y - kMarkCentre + kMarkSize);
  DrawRubber(view, dc, c);
}

void SToolRegistre::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_rubber.IsRectEmpty()) {
    STool::OnMouseMove(view, dc, flags, x, y);
    return;
  }
  // Erases the outline at the old point, before the base class handles the move and the current
  // point changes.
  DrawRubber(view, dc, Tools().currentPoint);
  STool::OnMouseMove(view, dc, flags, x, y);
  const CPoint c = Tools().currentPoint;
  m_rubber.SetRect(c.x - kMarkCentre, c.y - kMarkCentre, c.x - kMarkCentre + kMarkSize,
                   c.y - kMarkCentre + kMarkSize);
  DrawRubber(view, dc, c);
}

void SToolRegistre::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!m_rubber.IsRectEmpty() && m_dblClickGuard == 0 && doc) {
    // Erased while m_rubber is still set; once it is emptied, DrawRubber would return at once.
    DrawRubber(view, dc, Tools().currentPoint);
    m_rubber.SetRectEmpty();
    CRegistre* mark = MakeMark(view->DevToDoc(x, y));
    mark->Select(TRUE);
    doc->AddElement(mark, true);
    InvalidateMark(view, doc, mark);
    m_lastMark = mark;
  }
  m_rubber.SetRectEmpty();
  // The guard holds for a single release, so the next click places a mark again.
  m_dblClickGuard = 0;
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolRegistre::PlaceFrame(SView* view, const SElem* exclude) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (!doc) return;
  // Measured once, before any mark is added: the new marks are selected themselves and would widen
  // the bounds.
  const CRect b = SelectionBoundsWithout(doc, exclude);
  if (b.IsRectNull()) return;
  const CPoint targets[] = {{b.left, b.top},
                            {b.right, b.top},
                            {b.right, b.bottom},
                            {b.left, b.bottom},
                            {(b.left + b.right) / 2, (b.top + b.bottom) / 2}};
  bool first = true;
  for (const CPoint& t : targets) {
    CRegistre* mark = MakeMark(t);
    mark->Select(TRUE);
    // Only the first mark passes true and opens the undo step; the other four join it.
    doc->AddElement(mark, first);
    first = false;
    InvalidateMark(view, doc, mark);
  }
}

void SToolRegistre::OnLButtonDblClk(SView* view, CDC* dc, UINT flags, int x, int y) {
  SDoc* doc = view ? view->GetDocument() : nullptr;
  if (doc && !SelectionBoundsWithout(doc, m_lastMark).IsRectNull()) {
    // A double-click ends with one more button release, which the guard keeps from placing a sixth
    // mark. With nothing else selected, no frame is made.
    m_dblClickGuard = 1;
    PlaceFrame(view, m_lastMark);
  }
  m_lastMark = nullptr;
  m_rubber.SetRectEmpty();
  STool::OnLButtonDblClk(view, dc, flags, x, y);
}

void SToolRegistre::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  STool::OnKeyDown(view, dc, key, repeat, flags);
  if (key == VK_TAB) {
    // Steps round in a ring: 4 goes to 5, and 5 back to 1.
    m_style = m_style >= 5 ? 1 : m_style + 1;
    StoreStyle();
  } else if (key == 'S' && !MenuModifierDown()) {
    // The key frames the whole selection, so a mark placed by the last click counts if it is
    // selected.
    m_lastMark = nullptr;
    PlaceFrame(view);
  }
}

void SToolRegistre::OnRButtonDown(SView*, CDC*, UINT, int, int) {
  if (!m_chooser) return;
  const int chosen = m_chooser(m_style);
  // A cancel (0) or a number out of range keeps the current style, whereas SetMarkKind would fall
  // back to 1.
  if (chosen < 1 || chosen > 5) return;
  m_style = chosen;
  StoreStyle();
}
