/*
 * Collects closed outlines of the selected elements, welds them and keeps the result as loose
 * paths, displaced by m_dx and m_dy, outside the document until Apply inserts them. BuildShadow
 * fills the four path lists and sets m_view last; a null m_view means no shadow is shown, and most
 * handlers then leave the shadow alone. The page setters change the offset and move the paths to
 * match, while the mouse and the arrow keys move the paths and read the offset back from the
 * centres of m_area and m_sourceArea. Clear ends each shadow, so whoever must repaint afterwards
 * copies m_area first.
 */
#include "tools/effects/tool_shadow.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "document/doc.h"
#include "elements/display_settings.h"
#include "elements/shapes/path_form.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "offset/shadow_doc.h"
#include "path/path.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/gdi.h"
#include "platform/whole_parts.h"
#include "raster/picture.h"
#include "view/tool_underlay.h"
#include "view/view.h"

namespace {

constexpr UINT kUndoShadow = 2628;
// Arrow key steps in document units, 10000 to the inch: 0.1 inch, or 0.5 inch with Shift.
constexpr int kStep = 1000, kShiftStep = 5000;
constexpr COLORREF kWhite = RGB(255, 255, 255);

// The lists own their paths. Emptying the list as well lets it be cleared again or refilled
// without a second delete.
void DeleteAll(EPathList& list) {
  for (EPath* p : list) delete p;
  list.clear();
}

EPath* ClonePath(EPath* p) { return static_cast<EPath*>(p->Clone()); }

void CloneInto(const EPathList& from, EPathList& to) {
  for (EPath* p : from) to.push_back(ClonePath(p));
}

// Normalised, because Widen compares edge by edge and needs left <= right and top <= bottom.
CRect BoundsOf(SElem* e) {
  CRect b;
  e->GetBounds(&b, FALSE);
  b.NormalizeRect();
  return b;
}

// Widens the area by the rectangle; an empty area takes it whole.
void Widen(CRect& area, const CRect& r) {
  // Without this case the origin would count as part of the area: 100..300 added to an empty area
  // would give 0..300.
  if (area.IsRectNull()) {
    area = r;
    return;
  }
  area.left = std::min(area.left, r.left);
  area.top = std::min(area.top, r.top);
  area.right = std::max(area.right, r.right);
  area.bottom = std::max(area.bottom, r.bottom);
}

// Whole units only, a half being dropped: 0 to 5 has its centre at 2.
CPoint Centre(const CRect& r) { return CPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

// A null brush changes the pen alone and leaves the fill as it was.
void Paint(EPath* p, COLORREF pen, const COLORREF* brush) {
  p->SetPenColor(pen, 0);
  p->SetPenStyle(PS_SOLID, 0);
  if (brush) {
    p->SetBrushColor(*brush, 0);
    p->SetBrushStyle(BS_SOLID, 0);
  }
}

// A length typed in the display unit, in whole document units with any
// finer part dropped (towards zero): 0.57 inch typed is 5700, not the 5699
// its scaled double (5699.999...) would give.
int TypedToDevice(double typed) {
  return WholePartsOf(SCalcul::UnitToDevice(typed, 10000.0, g_displayUnit));
}

}  // namespace

SToolShadow::SToolShadow() : STool(kToolShadow) {}

SToolShadow::~SToolShadow() { Clear(); }

SToolShadow& ShadowTool() {
  // The lambda runs once, on the first call, so the underlay is registered once. Its callbacks
  // need no capture because t is static.
  static SToolShadow& tool = []() -> SToolShadow& {
    static SToolShadow t;
    SetToolUnderlay(kToolShadow, [] { return t.m_insertAt; }, [](SView* view, CDC* dc) { t.DrawPreview(view, dc); });
    return t;
  }();
  return tool;
}

bool SToolShadow::IsShadowSource(SElem* e) {
  if (!e || e->m_erased || !e->IsSelected()) return false;
  return e->IsTextLine() || e->IsPath() || e->IsCircle() || e->IsEllipse() || e->IsPicture();
}

// Colour, kind, orientation option and m_dx, m_dy survive, so the next shadow starts with the
// settings of the last one. Safe to call when nothing is shown.
void SToolShadow::Clear() {
  DeleteAll(m_shadow);
  DeleteAll(m_shadowHoles);
  DeleteAll(m_sources);
  DeleteAll(m_sourceHoles);
  m_view = nullptr;
  m_page = nullptr;  // taken again from the program when a shadow starts
  m_insertAt = nullptr;
  m_area.SetRectEmpty();
  m_sourceArea.SetRectEmpty();
  m_dragging = 0;
}

// Starts from the current selection each time and drops the shadow before it. With no usable
// outline the tool is left cleared, m_view null, and the offset setters then do nothing.
void SToolShadow::BuildShadow(SView* view, CDC* dc, int /*flag*/) {
  if (!view) return;
  Clear();
  SDoc* doc = view->GetDocument();
  if (!doc) return;
  CRect area;
  area.SetRectEmpty();
  for (SElem* e : doc->m_elements) {
    if (!IsShadowSource(e)) continue;
    bool made = false;
    if (e->IsPicture()) {
      SElemList parts;
      // The collected parts belong to this function: only clones go into m_sources, and the parts
      // are deleted together after the loop, since IsNotEnclosed compares each path with all the
      // others.
      static_cast<EPicture*>(e)->CollectOutlinePaths(parts);
      std::vector<EPath*> paths;
      for (SElem* p : parts)
        if (p->IsPath()) paths.push_back(static_cast<EPath*>(p));
      for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
        EPath* p = paths[static_cast<size_t>(i)];
        if (!p->IsNotEnclosed(paths, i)) continue;  // a hole of the group
        p->CloseNodes();
        p->RecalcBounds(1);
        if (p->m_orientation) p->Reverse();
        p->RecalcBounds(1);
        m_sources.push_back(ClonePath(p));
        Widen(area, BoundsOf(p));
        made = true;
      }
      for (SElem* p : parts) delete p;
    } else if (e->IsTextLine()) {
      std::vector<EPath*> outlines;
      // The outlines are handed over here: open ones are deleted, the others move into the member
      // lists. A text outline's own m_orientation separates outline from hole, whatever the tool's
      // option says.
      e->AppendWeldOutlines(dc, outlines);
      for (EPath* p : outlines) {
        if (!p->m_closed) {
          delete p;
          continue;
        }
        Paint(p, m_color, nullptr);
        Widen(area, BoundsOf(p));
        (p->m_orientation ? m_sources : m_sourceHoles).push_back(p);
        made = true;
      }
    } else if (e->IsPath()) {
      if (!e->m_closed) continue;  // open paths cast no shadow
      EPath* p = static_cast<EPath*>(e->Clone());
      p->m_selected = 0;
      // For plain paths the direction counts only while the tool's option is on. With it off, a
      // closed path whose own flag is 0 still casts a full shadow instead of cutting a hole.
      const bool hole = m_orientation && !p->m_orientation;
      (hole ? m_sourceHoles : m_sources).push_back(p);
      Widen(area, BoundsOf(p));
      made = true;
    } else {  // ellipse or circle
      EPath* p = PathFormInStyle(e, PathForm::curves);
      if (!p) continue;
      p->m_selected = 0;
      if (!p->m_orientation) p->Reverse();
      p->RecalcBounds(1);
      m_sources.push_back(p);
      Widen(area, BoundsOf(p));
      made = true;
    }
    // The earliest source in document order, so that pieces inserted before it lie behind all the
    // sources. An open path is passed over: with an open path followed by a circle, the circle is
    // taken.
    if (!m_insertAt && (made || e->IsPicture() || e->IsTextLine())) m_insertAt = e;
  }

  // The overlapping outlines and holes welded; the sources keep the welded
  // outlines. A cancelled weld falls back to the outlines as they are.
  EPathList keptOutlines, keptHoles;
  // Copied before the weld, because its input lists are discarded afterwards whichever way it
  // ends.
  CloneInto(m_sources, keptOutlines);
  CloneInto(m_sourceHoles, keptHoles);
  std::unique_ptr<OperationProgress> progress = progressFactory ? progressFactory() : nullptr;
  EPath scratch;
  if (!m_sources.empty() || !m_sourceHoles.empty()) {
    if (scratch.WeldElementList(progress.get(), m_sources, m_sourceHoles, m_shadow, m_shadowHoles)) {
      DeleteAll(m_sources);
      DeleteAll(m_sourceHoles);
      CloneInto(m_shadow, m_sources);
      CloneInto(m_shadowHoles, m_sourceHoles);
      DeleteAll(keptOutlines);
      DeleteAll(keptHoles);
    } else {
      DeleteAll(m_sources);
      DeleteAll(m_sourceHoles);
      DeleteAll(m_shadow);
      DeleteAll(m_shadowHoles);
      // The lists were just emptied, so the swap hands the copies over and leaves nothing in the
      // kept lists to free.
      m_sources.swap(keptOutlines);
      m_sourceHoles.swap(keptHoles);
      CloneInto(m_sources, m_shadow);
      CloneInto(m_sourceHoles, m_shadowHoles);
    }
  }
  progress.reset();

  if (m_shadow.empty() && m_shadowHoles.empty()) {
    Clear();
    return;
  }
  m_view = view;
  m_page = pageProvider ? pageProvider() : nullptr;
  UpdatePage();
  // Both areas start as the bounds of the unmoved outlines; only m_area follows the shadow. With
  // an offset of 5000, a source from 0 to 2000 gives m_area 5000 to 7000 while m_sourceArea stays.
  m_area = area;
  m_sourceArea = area;
  for (EPath* p : m_shadow) {
    p->Move(0, 0, m_dx, m_dy);
    Paint(p, m_color, &m_color);
  }
  for (EPath* p : m_shadowHoles) p->Move(0, 0, m_dx, m_dy);
  m_area.OffsetRect(m_dx, m_dy);
  doc->InvalidateDocRect(view, m_area.left, m_area.top, m_area.right, m_area.bottom);
}

// Moves outlines and holes by the difference of the two points and measures m_area afresh from the
// paths. The offset is not touched: Replace has it set beforehand, the mouse and key handlers
// derive it afterwards.
void SToolShadow::MoveShadow(int fromX, int fromY, int toX, int toY) {
  CRect area;
  area.SetRectEmpty();
  for (EPathList* list : {&m_shadow, &m_shadowHoles})
    for (EPath* p : *list) {
      p->Move(fromX, fromY, toX, toY);
      Widen(area, BoundsOf(p));
    }
  m_area = area;
}

void SToolShadow::UpdatePage() {
  if (!m_page) return;
  m_page->SetShadowColor(m_color);
  m_page->SetKindIndex(m_kind);
  m_page->SetOffsetX(SCalcul::DeviceToUnit(m_dx, 10000.0, g_displayUnit));
  m_page->SetOffsetY(SCalcul::DeviceToUnit(m_dy, 10000.0, g_displayUnit));
  const double distance = SCalcul::DeviceToUnit(SCalcul::Distance(0, 0, m_dx, m_dy), 10000.0, g_displayUnit);
  m_page->SetDistance(distance);
  int angle = 0;
  // A zero offset has no direction, so the dial shows 0. The dial takes whole degrees, the
  // fraction dropped; m_dx and m_dy keep the exact offset.
  if (distance > 0) angle = static_cast<int>(SCalcul::RadToDeg(SCalcul::GetVectorAngle(0, 0, m_dx, m_dy)));
  m_page->SetDialAngle(angle);
  m_page->SetOrientation(m_orientation);
  m_page->WriteControls();
}

// The margin is in document units, added before the conversion. A null area, as Clear leaves it,
// repaints nothing.
void SToolShadow::RepaintArea(SView* view, const CRect& area, int grow) {
  if (!view || area.IsRectNull()) return;
  CRect r = area;
  r.InflateRect(grow, grow);
  CRect device = view->DocToDevRect(r.left, r.top, r.right, r.bottom);
  device.NormalizeRect();
  view->InvalidateArea(&device, TRUE);
}

// The colour is kept even with no shadow shown, for the next one. Holes get their colours only in
// Apply.
void SToolShadow::SetShadowColor(COLORREF colour) {
  m_color = colour;
  if (!m_view || m_shadow.empty()) return;
  for (EPath* p : m_shadow) Paint(p, colour, &colour);
  RepaintArea(m_view, m_area, 1000);
}

// An index other than 1 or 2 gives kPlain. The kind is read only in Apply, so the preview looks
// the same for all three.
void SToolShadow::SetShadowKind(int index) { m_kind = index == 1 ? kDrop : index == 2 ? kDropAndBack : kPlain; }

void SToolShadow::SetOrientationOption(int flag) {
  if (flag == m_orientation) return;
  m_orientation = flag;
  // The option decides which paths are holes, so the outlines must be sorted and welded again. The
  // offset carries over.
  if (m_view) BuildShadow(m_view, nullptr, 1);
}

// Moves to an absolute place, the source centre plus the offset, so a repeated call shifts nothing
// more. With the source centre at 1000,1000, the shadow centre at 6000,6000 and a new offset of
// 2000,0, the paths move by -3000,-5000. The old and the new place are both repainted.
void SToolShadow::Replace(SView* view) {
  RepaintArea(view, m_area, 1000);
  const CPoint from = Centre(m_area), src = Centre(m_sourceArea);
  MoveShadow(from.x, from.y, src.x + m_dx, src.y + m_dy);
  RepaintArea(view, m_area, 1000);
}

void SToolShadow::SetOffset(double x, double y) {
  if (!m_view || m_shadow.empty()) return;
  m_dx = TypedToDevice(x);
  m_dy = TypedToDevice(y);
  Replace(m_view);
}

// Keeps the present direction, from source centre to shadow centre, and changes only the length.
void SToolShadow::SetDistance(double d) {
  if (!m_view || m_shadow.empty()) return;
  const int m = TypedToDevice(d);
  // Less than one unit puts the shadow on its sources and loses the direction.
  if (m < 1) {
    m_dx = m_dy = 0;
  } else {
    const CPoint s = Centre(m_sourceArea), t = Centre(m_area);
    double a = SCalcul::GetVectorAngle(s.x, s.y, t.x, t.y);
    if (a < 0) a = 0;  // the shadow on its sources has no direction: along +x
    a = SCalcul::DegToRad(SCalcul::RadToDeg(a));
    // Truncation can shorten the offset by a fraction of a unit: 7071 at 45 degrees is 4999.95
    // each way and gives 4999.
    m_dx = static_cast<int>(std::trunc(m * std::cos(a)));
    m_dy = static_cast<int>(std::trunc(m * std::sin(a)));
  }
  Replace(m_view);
}

// Keeps the present distance and turns the shadow about the source centre; at distance 0 the angle
// changes nothing. With no shadow it first runs the start hook, which may produce none, hence the
// second test.
void SToolShadow::SetAngle(double degrees) {
  if (m_shadow.empty()) StartFromActiveView();
  if (!m_view || m_shadow.empty()) return;
  const CPoint s = Centre(m_sourceArea), t = Centre(m_area);
  const double r = SCalcul::Distance(s.x, s.y, t.x, t.y);
  const double a = SCalcul::DegToRad(degrees);
  m_dx = static_cast<int>(std::trunc(r * std::cos(a)));
  m_dy = static_cast<int>(std::trunc(r * std::sin(a)));
  Replace(m_view);
}

void SToolShadow::StartFromActiveView() {
  if (startOnActiveView) startOnActiveView();
}

void SToolShadow::OnLButtonDown(SView* view, CDC* dc, UINT flags, int x, int y) {
  m_dragging = 0;
  STool::OnLButtonDown(view, dc, flags, x, y);
  if (!view || view != m_view) return;
  for (EPathList* list : {&m_shadow, &m_shadowHoles})
    for (EPath* p : *list)
      if (p->HitTest(view, x, y, 0)) {
        m_dragging = 1;
        // First drawing of the frame. Each later step must draw it once more at the same m_area to
        // erase it before the area changes.
        DrawDragFrame(view, dc);
        m_dragStart = m_area;
        return;
      }
}

void SToolShadow::OnMouseMove(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (!view || view != m_view) {
    STool::OnMouseMove(view, dc, flags, x, y);
    return;
  }
  ToolShared& s = Tools();
  if (m_dragging && (flags & MK_SHIFT)) {
    // Shift holds the drag to one axis through the press point. The corrected x and y also go to
    // STool::OnMouseMove, so the release sees the held position.
    const CPoint down = view->DocToDev(s.downPoint.x, s.downPoint.y);
    if (IsAngleNearVertical(down.x, down.y, x, y)) x = down.x;
    else y = down.y;
  }
  CPoint delta;
  if (m_dragging) {
    const CPoint p = view->DevToDoc(x, y);
    // The step since the previous event, so it must be taken before STool::OnMouseMove moves
    // currentPoint on.
    delta = CPoint(p.x - s.currentPoint.x, p.y - s.currentPoint.y);
    DrawDragFrame(view, dc);
  }
  STool::OnMouseMove(view, dc, flags, x, y);
  if (m_dragging) {
    // Only the frame follows the pointer; the paths stay where they were until the button is
    // released.
    m_area.OffsetRect(delta.x, delta.y);
    m_area.NormalizeRect();
    DrawDragFrame(view, dc);
  }
}

void SToolShadow::OnLButtonUp(SView* view, CDC* dc, UINT flags, int x, int y) {
  if (m_dragging && view && view == m_view) {
    RepaintArea(view, m_dragStart, 1000);
    DrawDragFrame(view, dc);
    const ToolShared& s = Tools();
    // The paths make the whole way in one move, from the press to the last tracked point. The x
    // and y of the release are not used, since Shift may have held the pointer to an axis.
    MoveShadow(s.downPoint.x, s.downPoint.y, s.currentPoint.x, s.currentPoint.y);
    RepaintArea(view, m_area, 1000);
    const CPoint a = Centre(m_area), b = Centre(m_sourceArea);
    m_dx = a.x - b.x;
    m_dy = a.y - b.y;
    UpdatePage();
  }
  m_dragging = 0;
  STool::OnLButtonUp(view, dc, flags, x, y);
}

void SToolShadow::DrawDragFrame(SView* view, CDC* dc) {
  if (!view || !dc) return;
  CRect d = view->DocToDevRect(m_area.left, m_area.top, m_area.right, m_area.bottom);
  d.NormalizeRect();
  CPen pen(PS_DASH, 1, RGB(128, 0, 0));
  CPen* oldPen = dc->SelectObject(&pen);
  CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
  // This mode inverts, so a second rectangle at the same place restores the view.
  const int rop = dc->SetROP2(R2_NOTXORPEN);
  dc->Rectangle(d.left, d.top, d.right, d.bottom);
  dc->SetROP2(rop);
  if (oldBrush) dc->SelectObject(oldBrush);
  // The pen must leave the context before it is destroyed at the end of this function.
  dc->SelectObject(oldPen);
}

// Callers run Clear first: with m_view null, a Deactivate during the switch has no shadow left to
// drop.
void SToolShadow::EndToSelection(SView* view, CDC* dc) {
  SetCurrentTool(view, dc, kToolSel, TRUE);
  if (SDoc* doc = view->GetDocument()) doc->InvalidateSelectionBounds(view);
  view->RebuildTracker();
}

void SToolShadow::OnKeyDown(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  if (view && view == m_view) {
    switch (key) {
      case VK_RETURN:
        // The shadow made is the one the page shows, even typed a moment ago.
        if (m_page && !m_page->TakeTypedValues()) break;
        // Taking the typed values can reach the setters, and a rebuild may end the shadow, so the
        // view is tested again.
        if (view == m_view) Apply(view, dc);
        break;
      case VK_ESCAPE: {
        const CRect area = m_area;
        Clear();
        RepaintArea(view, area, 1000);
        EndToSelection(view, dc);
        break;
      }
      case VK_LEFT:
      case VK_UP:
      case VK_RIGHT:
      case VK_DOWN: {
        // The Shift state comes with the key itself: a key-up that went to
        // another window cannot leave it set.
        const int step = g_shiftDown ? kShiftStep : kStep;
        const int sx = key == VK_LEFT ? -step : key == VK_RIGHT ? step : 0;
        // Document y grows upwards, so Up adds to it.
        const int sy = key == VK_UP ? step : key == VK_DOWN ? -step : 0;
        RepaintArea(view, m_area, 1000);
        MoveShadow(0, 0, sx, sy);
        RepaintArea(view, m_area, 1000);
        const CPoint a = Centre(m_area), b = Centre(m_sourceArea);
        m_dx = a.x - b.x;
        m_dy = a.y - b.y;
        UpdatePage();
        break;
      }
      default:
        break;
    }
  }
  STool::OnKeyDown(view, dc, key, repeat, flags);
}

void SToolShadow::OnKeyUp(SView* view, CDC* dc, UINT key, UINT repeat, UINT flags) {
  STool::OnKeyUp(view, dc, key, repeat, flags);
}

// The paths are not document elements, so the view draws them through the underlay hook. Holes
// come after the outlines and lie over them.
void SToolShadow::DrawPreview(SView* view, CDC* dc) {
  if (!view || !dc || (m_shadow.empty() && m_shadowHoles.empty())) return;
  for (EPathList* list : {&m_shadow, &m_shadowHoles})
    for (EPath* p : *list) {
      const CRect b = BoundsOf(p);
      CRect d = view->DocToDevRect(b.left, b.top, b.right, b.bottom);
      d.NormalizeRect();
      p->Draw(view, dc, d.left, d.top, d.right, d.bottom, R2_COPYPEN);
    }
}

// Works the pieces out for the chosen kind, then hands them to the document, which owns them from
// then on. A kPlain shadow goes in as previewed.
void SToolShadow::Apply(SView* view, CDC* dc) {
  if (!view || view != m_view) return;
  SDoc* doc = view->GetDocument();
  if (!doc) return;
  view->RemoveTracker();
  int done = 1;
  std::unique_ptr<OperationProgress> progress = progressFactory ? progressFactory() : nullptr;
  if (m_kind == kDrop) done = ClipShadowPieces(view, m_sources, m_sourceHoles, m_shadow, m_shadowHoles, progress.get());
  else if (m_kind == kDropAndBack)
    done = WeldShadowPieces(view, m_sources, m_sourceHoles, m_shadow, m_shadowHoles, progress.get());
  progress.reset();
  // An unfinished operation drops the shadow as Escape does, before any element has been inserted.
  if (!done) {
    const CRect area = m_area;
    Clear();
    RepaintArea(view, area, 1000);
    EndToSelection(view, dc);
    return;
  }
  const CRect area = m_area;
  bool first = true;
  bool opened = false;
  auto insert = [&](EPathList& list, bool holes) {
    for (EPath*& p : list) {
      if (m_kind != kPlain && !p->m_closed) continue;  // deleted with the list
      // Holes are filled white to cover the outline beneath them, except for kDrop, where they
      // take the shadow colour.
      const COLORREF brush = holes && m_kind != kDrop ? kWhite : m_color;
      Paint(p, m_color, &brush);
      // Selected while still outside the document, so that ClearSelection below deselects the
      // sources and not this piece.
      p->Select(TRUE);
      // Looked up for each piece, as the list grows with every insertion. If the element is no
      // longer there, the pieces go to the front of the list.
      auto at = std::find(doc->m_elements.begin(), doc->m_elements.end(), m_insertAt);
      if (at == doc->m_elements.end()) at = doc->m_elements.begin();
      if (first) {
        // The step records the selection as it was, so that Undo also
        // selects the sources again.
        const int steps = doc->m_undoStep;
        doc->SaveSelectionForUndo(false, kUndoShadow, true);
        // If saving the selection opened no undo step, the first insertion opens it; later pieces
        // join it, so one Undo removes them all.
        opened = doc->m_undoStep != steps;
        doc->ClearSelection();
      }
      doc->InsertElementBefore(at, p, first && !opened);
      first = false;
      p = nullptr;  // the document owns it now
    }
    // Drops the slots handed over; open pieces skipped above remain, and Clear deletes them.
    list.remove(nullptr);
  };
  // Outlines first: holes inserted after them, before the same element, lie on top.
  insert(m_shadow, false);
  insert(m_shadowHoles, true);
  doc->RecomputeSelectionKinds(doc->m_elements);
  Clear();
  RepaintArea(view, area, 1000);
  EndToSelection(view, dc);
}

void SToolShadow::Deactivate(SView*, CDC*) {
  // Another tool taken, from whichever drawing: the shadow ends on the
  // drawing it was shown on, as Escape drops it.
  SView* view = m_view;
  if (!view) {
    Clear();
    return;
  }
  // The rectangle comes from m_area, so it is worked out before Clear. The margin here is in
  // device units.
  CRect d = view->DocToDevRect(m_area.left, m_area.top, m_area.right, m_area.bottom);
  d.NormalizeRect();
  d.InflateRect(4, 4);
  d.NormalizeRect();
  view->InvalidateArea(&d, TRUE);
  Clear();
}
