// Selection services, selection queries, list copies, z-order and picking.
#include <algorithm>
#include <utility>

#include "document/doc.h"
#include "document/doc_util.h"

using docutil::BoundsOf;
using docutil::IsLive;
using docutil::UniteSkipNull;

namespace {

// IsLive is asked first, so the selection state is read only from an element that passes it.
// Elements erased but kept for Undo remain in the list, which is why the walks below test for it.
bool LiveSelected(SElem* e) { return IsLive(e) && e->IsSelected(); }

// A text is an element of its own class, derived from the element alone;
// the document knows its class by name only.
SElem* AsElem(ETextLine* text) { return reinterpret_cast<SElem*>(text); }

}  // namespace

// ---------------------------------------------------------------------------
// Selection-kind mask

void SDoc::AddSelectionKind(SElem* e) {
  // An element counts only once it is selected, so callers call Select first and this afterwards.
  // An element whose Select did not take adds nothing.
  if (!e || e->m_erased || !e->IsSelected()) return;
  int bit = 0;
  // The tests are not chained with else: a later match overwrites an earlier one, so an element
  // contributes at most one bit. One that answers yes to both IsPath and IsSuperPath is recorded
  // as kSelSuperPath alone, so the order of these lines matters.
  if (e->IsBitmap()) bit = kSelBitmap;
  if (e->IsTextLine()) bit = kSelText;
  if (e->IsPicture()) bit = kSelPicture;
  if (e->IsDimensionLines()) bit = kSelDimension;
  if (e->IsCircle()) bit = kSelCircle;
  if (e->IsEllipse()) bit = kSelEllipse;
  if (e->IsTemplate()) bit = kSelTemplate;
  if (e->IsPath()) bit = kSelPath;
  if (e->IsSuperPath()) bit = kSelSuperPath;
  if (e->IsShadow()) bit = kSelShadow;
  if (e->IsRegistre()) bit = kSelRegistre;
  if (e->IsPointDrille()) bit = kSelDrillPoint;
  // Bits are only ever added here. Clearing the mask is left to the callers that start a new
  // selection.
  m_selectionKinds |= bit;
}

// Reads whichever list it is given but stores the result in the document's own mask, replacing
// what was there.
int SDoc::RebuildSelectionKindMask(const SElemList& list) {
  m_selectionKinds = 0;
  for (SElem* e : list) {
    if (!e->IsSelected()) continue;
    AddSelectionKind(e);
    // Every kind seen: nothing further can change the mask.
    if (m_selectionKinds == kSelAllKinds) break;
  }
  return m_selectionKinds;
}

// Replaceable hooks through which HasEffectElements looks inside groups and templates. Until they
// are set they answer no; an empty function is also allowed, because the caller tests for one
// before the call.
std::function<bool(SElem*)> SDoc::s_groupHasShadow = [](SElem*) { return false; };
std::function<bool(SElem*)> SDoc::s_templateHasPicture = [](SElem*) { return false; };

// The result is never below 1, which is also the answer when no path is selected. Widths of 0, 3
// and 7 give 7; a single width of 0 gives 1.
int SDoc::GetMaxSelectedPathWidth() const {
  int width = 1;
  for (SElem* e : m_elements) {
    if (!e->IsSelected() || !e->IsPath() || e->IsBitmap()) continue;
    width = std::max(width, e->GetPenWidth());
  }
  return width;
}

// The walk runs on to the end of the list, so with several selected bitmaps the last one, the
// topmost in z-order, is returned.
SElem* SDoc::GetSelectedBitmap() const {
  SElem* found = nullptr;
  for (SElem* e : m_elements)
    if (LiveSelected(e) && e->IsBitmap()) found = e;
  return found;
}

bool SDoc::HasBitmap() const {
  return std::any_of(m_elements.begin(), m_elements.end(), [](SElem* e) { return IsLive(e) && e->IsBitmap(); });
}

bool SDoc::HasEffectElements() const {
  for (SElem* e : m_elements) {
    if (IsLive(e) && e->IsShadow()) return true;
    if (e->IsPicture() && s_groupHasShadow && s_groupHasShadow(e)) return true;
    if (e->IsTemplate() && s_templateHasPicture && s_templateHasPicture(e)) return true;
  }
  return false;
}

SElem* SDoc::FindCompoundPath(ETextLine* text) const {
  // Without this test a null argument would match the first compound path whose GetTextLine
  // returns null.
  if (!text) return nullptr;
  for (SElem* e : m_elements)
    if (IsLive(e) && e->IsSuperPath() && e->GetTextLine() == text) return e;
  return nullptr;
}

bool SDoc::HasPictureWithBounds(const CRect& bounds) const {
  for (SElem* e : m_elements)
    if (IsLive(e) && e->IsPicture() && BoundsOf(e, false) == bounds) return true;
  return false;
}

// ---------------------------------------------------------------------------
// Changing the selection

void SDoc::DeselectAll(DocView* view) {
  // The mask must fall with the selection, since AddSelectionKind only adds bits to it. The view
  // is optional: without one, only the elements and the mask change.
  m_selectionKinds = 0;
  if (view) {
    view->ClearOutlinePaths();
    view->DiscardTracker();
  }
  for (SElem* e : m_elements)
    if (IsLive(e)) e->Deselect();
}

void SDoc::ClearSelection() { DeselectList(m_elements); }

// Clears the document's mask even when the list passed is not the document's own. UnselectList is
// the variant that leaves the mask alone and also reaches erased elements.
void SDoc::DeselectList(SElemList& list) {
  m_selectionKinds = 0;
  for (SElem* e : list)
    if (IsLive(e)) e->Select(FALSE);
}

void SDoc::UnselectList(SElemList& list) {
  for (SElem* e : list) e->Select(FALSE);
}

// The mask is added to rather than reset: nothing is deselected here, so kinds already recorded
// stay.
void SDoc::SelectAll() {
  for (SElem* e : m_elements) {
    if (!IsLive(e)) continue;
    e->Select(TRUE);
    AddSelectionKind(e);
  }
}

void SDoc::InvertSelection() {
  for (SElem* e : m_elements)
    if (IsLive(e)) e->Select(e->IsSelected() ? FALSE : TRUE);
}

SElem* SDoc::GetFirstSelectedElement() const {
  for (SElem* e : m_elements)
    if (LiveSelected(e)) return e;
  return nullptr;
}

bool SDoc::SelectSimilar() {
  // The reference is the lowest selected element. It is fetched before the loop because the loop
  // rewrites the selection it is found by. With nothing selected the method returns false and
  // changes nothing.
  SElem* first = GetFirstSelectedElement();
  if (!first) return false;
  for (SElem* e : m_elements)
    if (IsLive(e)) e->Select(first->IsSameClassAs(e) ? TRUE : FALSE);
  return true;
}

// A locked element does not stay selected. UnlockAll lifts the lock from every live element but
// does not bring the selection back.
void SDoc::LockSelection() {
  for (SElem* e : m_elements) {
    if (!LiveSelected(e)) continue;
    e->Deselect();
    e->SetLocked(TRUE);
  }
}

void SDoc::UnlockAll() {
  for (SElem* e : m_elements)
    if (IsLive(e)) e->SetLocked(FALSE);
}

bool SDoc::HasLockedElements() const {
  return std::any_of(m_elements.begin(), m_elements.end(),
                     [](SElem* e) { return IsLive(e) && e->IsLocked(); });
}

void SDoc::FillSelection() {
  for (SElem* e : m_elements)
    if (LiveSelected(e)) e->SetBrushStyle(0 /*BS_SOLID*/, 0);
}

void SDoc::UnfillSelection() {
  for (SElem* e : m_elements)
    if (LiveSelected(e)) e->SetBrushStyle(1 /*BS_NULL*/, 0);
}

// The document passes keep their marks in the element's class indices: the
// first is the tag, the second the group key; the path mark is the pass mark.
void SDoc::ResetAllTags() {
  // -999 stands for no tag. TagSelection writes -100 over it, and SelectTagged turns that back
  // into a selection.
  for (SElem* e : m_elements)
    if (IsLive(e)) e->m_classIndices[0] = -999;
}

// Only adds tags: a -100 left on an unselected element stays and would be selected too, so call
// ResetAllTags first when a clean start is needed.
void SDoc::TagSelection() {
  for (SElem* e : m_elements)
    if (LiveSelected(e)) e->m_classIndices[0] = -100;
}

void SDoc::SelectTagged() {
  m_selectionKinds = 0;
  for (SElem* e : m_elements) {
    if (!IsLive(e)) continue;
    int tag = e->m_classIndices[0];
    // A text carrying 100 or more counts as tagged: a text with 150 is selected, while a path with
    // 150 is deselected.
    if (e->IsTextLine() && tag >= 100) tag = -100;
    if (tag == -100) {
      e->Select(TRUE);
      AddSelectionKind(e);
    } else {
      e->Select(FALSE);
    }
    // The tag is used up by the reading. A second call without new tags would deselect every live
    // element, apart from texts or others tagged again in between.
    e->m_classIndices[0] = -999;
  }
}

// Writes to erased elements as well, which ResetAllTags passes over. RestoreTagged depends on the
// values that erased elements carry.
void SDoc::SetAllElementsFlag(int value) {
  for (SElem* e : m_elements) e->m_classIndices[0] = value;
}

// Brings back only erased elements whose tag equals the key. It neither selects them nor repaints,
// so both are left to the caller.
void SDoc::RestoreTagged(int key) {
  for (SElem* e : m_elements)
    if (e->m_erased && e->m_classIndices[0] == key) e->m_erased = 0;
}

// The key sits in the second index, apart from the tag in the first, so tagging and resetting tags
// do not disturb groups.
void SDoc::SetSelectionGroupKey(int key) {
  for (SElem* e : m_elements)
    if (LiveSelected(e)) e->m_classIndices[1] = key;
}

void SDoc::EraseGroup(DocView* view, int key) {
  CRect r;
  for (SElem* e : m_elements) {
    if (e->m_classIndices[1] != key) continue;
    // The elements stay in the list and are only marked. Their bounds are gathered along the way
    // so that one repaint covers the whole group.
    e->m_erased = 1;
    r = UniteSkipNull(r, BoundsOf(e, false));
  }
  InvalidateDocRect(view, r.left, r.top, r.right, r.bottom);
}

// Every element is written, the unselected and erased ones with 0, so no mark from an earlier pass
// survives.
void SDoc::SetSelectionPassMark(int value) {
  for (SElem* e : m_elements) e->m_pathMark = LiveSelected(e) ? value : 0;
}

void SDoc::ClearEditFlags() {
  for (SElem* e : m_elements) e->m_editing = 0;
}

// ---------------------------------------------------------------------------
// Bounds and repaint

CRect SDoc::GetListBounds(const SElemList& list, bool includeBitmaps, bool withPen) const {
  // The rectangle starts null and grows with each element that counts. A null result therefore
  // means that nothing live and printable was found.
  CRect r;
  for (SElem* e : list) {
    if (!IsLive(e) || !e->IsPrintable()) continue;
    if (!includeBitmaps && e->IsBitmap()) continue;
    r = UniteSkipNull(r, BoundsOf(e, withPen));
  }
  return r;
}

CRect SDoc::GetDocumentBounds(bool includeBitmaps, bool withPen) const {
  return GetListBounds(m_elements, includeBitmaps, withPen);
}

// Besides the bounds, this leaves the greatest engraving depth of the selection in
// m_selectionDepth: depths of 0.5, 2.0 and 1.0 leave 2.0, and an empty selection leaves 0. Callers
// that want only the rectangle still overwrite that field.
CRect SDoc::GetSelectionBounds(bool includeTemplates, int partsOption, bool withPen) {
  CRect r;
  m_selectionDepth = 0.0;
  for (SElem* e : m_elements) {
    if (!LiveSelected(e)) continue;
    // A template skipped here counts neither towards the bounds nor towards the depth.
    if (e->IsTemplate() && !includeTemplates && !g_templateMode) continue;
    const double depth = e->GetEngraveDepth().depth;
    if (depth > m_selectionDepth) m_selectionDepth = depth;
    CRect total;
    e->GetTotalBounds(&total, partsOption, withPen ? TRUE : FALSE);
    if (!total.IsRectNull()) r = UniteSkipNull(r, total);
  }
  return r;
}

void SDoc::InvalidateSelectionBounds(DocView* view) {
  // The bounds are taken before the view is tested, so m_selectionDepth is refreshed even when
  // there is no view to repaint.
  CRect r = GetSelectionBounds(true, 1, true);
  r.NormalizeRect();
  if (r.IsRectNull() || !view) return;
  if (view->FullInvalidate()) {
    view->InvalidateArea(nullptr, TRUE);
    return;
  }
  InvalidateDocRect(view, r.left, r.top, r.right, r.bottom);
}

void SDoc::InvalidateSelectionArea(DocView* view) {
  const CRect r = GetSelectionBounds(true, 0, true);
  if (r.IsRectNull() || !view) return;
  CRect device = view->DocToDevRect(r.left, r.top, r.right, r.bottom);
  // Document y grows upward and device y usually downward, so the converted rectangle can come out
  // with its edges swapped. It is put in order before being handed to the window.
  device.NormalizeRect();
  view->InvalidateArea(&device, TRUE);
}

void SDoc::MoveSelection(int fromX, int fromY, int toX, int toY, bool record) {
  // The undo step has to be recorded before any element moves, or it would hold the new positions
  // instead of the old ones.
  if (record) SaveSelectionForUndo(false, IDS_UNDO_MOVE, true);
  DocView* view = m_activeView;
  if (view) view->DiscardTracker();
  for (SElem* e : m_elements) {
    if (!LiveSelected(e)) continue;
    e->Move(fromX, fromY, toX, toY);
    // Set inside the loop, so a call with nothing selected does not mark the drawing as changed.
    SetModified(TRUE);
  }
  if (view) view->InvalidateSelectionMarks();
}

// ---------------------------------------------------------------------------
// Z-order and navigation

namespace {

// The drawing's elements take the order of the list (an empty list leaves
// them as they are); a new order is a change of the drawing that closing
// must ask to keep.
void TakeOrder(SDoc& doc, SElemList& order, DocView* view) {
  if (order.empty()) return;
  // Comparing with both end iterators also covers lists of different length. The test must come
  // before the swap, while m_elements still holds the old order.
  if (!std::equal(order.begin(), order.end(), doc.m_elements.begin(), doc.m_elements.end())) doc.SetModified(TRUE);
  doc.m_elements.swap(order);
  doc.InvalidateSelectionBounds(view);
}

}  // namespace

// Builds the new order from the bottom up, lowering each selected element past its neighbour. With
// A, B and selected C from bottom to top, C is inserted before B and the result is A, C, B.
void SDoc::SendSelectionBackward(DocView* view) {
  SElemList order;
  for (SElem* e : m_elements) {
    if (!e->IsSelected()) {
      order.push_back(e);
      continue;
    }
    // At the very bottom, or directly above another selected element, there is nothing to pass.
    // Two selected elements already at the bottom thus keep their places instead of swapping on
    // every call.
    if (order.empty() || order.back()->IsSelected()) {
      order.push_back(e);
      continue;
    }
    // One live element lower: passes the erased elements on the way.
    auto it = order.end();
    bool placed = false;
    while (it != order.begin()) {
      --it;
      if (!(*it)->m_erased) {
        order.insert(it, e);
        placed = true;
        break;
      }
    }
    // Only erased elements lie below, so the element goes under all of them.
    if (!placed) order.push_front(e);
  }
  TakeOrder(*this, order, view);
}

// The mirror of SendSelectionBackward: it walks from the top and fills the new order from its
// front. With selected A below B and C, A is inserted after B and the result is B, A, C.
void SDoc::BringSelectionForward(DocView* view) {
  SElemList order;
  for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit) {
    SElem* e = *rit;
    if (!e->IsSelected()) {
      order.push_front(e);
      continue;
    }
    if (order.empty() || order.front()->IsSelected()) {
      order.push_front(e);
      continue;
    }
    bool placed = false;
    for (auto it = order.begin(); it != order.end(); ++it) {
      if (!(*it)->m_erased) {
        // A list inserts before the given position, so the step to the next one places the element
        // above the live one it passes.
        order.insert(std::next(it), e);
        placed = true;
        break;
      }
    }
    if (!placed) order.push_back(e);
  }
  TakeOrder(*this, order, view);
}

namespace {

// Takes the live selected elements out of the list, the topmost first (the
// order in which picking them one by one from the top would take them).
SElemList TakeSelectionTopFirst(SElemList& elements) {
  SElemList taken;
  for (auto it = elements.end(); it != elements.begin();) {
    --it;
    if (LiveSelected(*it)) {
      taken.push_back(*it);
      // erase returns the position after the removed element, and the decrement at the head of the
      // loop then reaches the one below it. No element is skipped or visited twice.
      it = elements.erase(it);
    }
  }
  return taken;
}

}  // namespace

void SDoc::SendSelectionToBack(DocView* view) {
  SElemList moved = TakeSelectionTopFirst(m_elements);
  if (!moved.empty()) SetModified(TRUE);
  // The elements arrive topmost first and are linked in that order, so several of them change
  // places among themselves: from bottom to top, selected A, B, selected C becomes C, A, B.
  m_elements.splice(m_elements.begin(), moved);
  InvalidateSelectionBounds(view);
}

void SDoc::BringSelectionToFront(DocView* view) {
  SElemList moved = TakeSelectionTopFirst(m_elements);
  if (!moved.empty()) SetModified(TRUE);
  // The same reversal happens at the top: selected A, B, selected C becomes B, C, A.
  m_elements.splice(m_elements.end(), moved);
  InvalidateSelectionBounds(view);
}

namespace {
// Works with forward and reverse iterators alike, which lets LowestLive and HighestLive share it.
// Returns null when every element is erased or the list is empty.
SElem* FirstLiveFrom(auto begin, auto end) {
  for (auto it = begin; it != end; ++it)
    if (!(*it)->m_erased) return *it;
  return nullptr;
}
}  // namespace

SElem* SDoc::LowestLive() const { return FirstLiveFrom(m_elements.begin(), m_elements.end()); }
SElem* SDoc::HighestLive() const { return FirstLiveFrom(m_elements.rbegin(), m_elements.rend()); }

void SDoc::SelectNextElement(DocView* view) {
  if (m_elements.empty()) return;
  SElem* next = nullptr;
  SElem* candidate = nullptr;
  for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit) {
    SElem* e = *rit;
    // Taken over before the selection test, so at the break it holds the nearest live element
    // above the topmost selected one. For A, selected B, C, D from bottom to top, that is C.
    next = candidate;
    if (e->IsSelected()) break;
    if (!e->m_erased) candidate = e;
  }
  // From the top element the selection wraps to the bottom one: the lowest
  // element still in the drawing, not an erased one kept for Undo.
  if (!next) next = LowestLive();
  if (!next) return;
  if (view) view->DiscardTracker();
  // Must precede the new selection: it empties the mask, so that AddSelectionKind leaves just the
  // kind of the one element chosen.
  DeselectAll(view);
  next->Select(TRUE);
  AddSelectionKind(next);
  if (view) view->InvalidateSelectionMarks();
  InvalidateSelectionBounds(view);
}

void SDoc::SelectPreviousElement(DocView* view) {
  if (m_elements.empty()) return;
  SElem* previous = nullptr;
  SElem* candidate = nullptr;
  for (SElem* e : m_elements) {
    // As in SelectNextElement, but walking up from the bottom: this ends on the nearest live
    // element below the lowest selected one. With A, an erased element and selected B, that is A.
    // From the bottom the selection wraps to the highest live element.
    previous = candidate;
    if (e->IsSelected()) break;
    if (!e->m_erased) candidate = e;
  }
  if (!previous) previous = HighestLive();
  if (!previous) return;
  if (view) view->DiscardTracker();
  DeselectAll(view);
  previous->Select(TRUE);
  AddSelectionKind(previous);
  if (view) view->InvalidateSelectionMarks();
  InvalidateSelectionBounds(view);
}

// ---------------------------------------------------------------------------
// Picking from the top

SElem* SDoc::SelectElementAt(DocView* view, int x, int y, int flags) {
  // Bit 4 means adding to the selection. Elements already selected are then passed over, so a
  // click on a stack reaches the next one beneath. Other elements are not deselected here in
  // either case.
  const bool adding = (flags & 4) != 0;
  // The whole list is tried with mode 0 before mode 1, so a lower element hit in mode 0 wins over
  // a higher one that answers only to mode 1.
  for (int mode = 0; mode <= 1; ++mode) {
    for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit) {
      SElem* e = *rit;
      if (!IsLive(e)) continue;
      if (adding && e->IsSelected()) continue;
      if (e->SelectIfHit(view, x, y, mode)) {
        AddSelectionKind(e);
        return e;
      }
    }
  }
  return nullptr;
}

void SDoc::SelectInRect(DocView* view, const CRect& rect, int flags) {
  for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit) {
    SElem* e = *rit;
    if (!IsLive(e)) continue;
    // Remembered because SelectIfInside may drop the selection of an element outside the
    // rectangle. With bit 4 set, such an element is selected again.
    const bool was = e->IsSelected();
    e->SelectIfInside(view, rect);
    if ((flags & 4) && was && !e->IsSelected()) e->Select(TRUE);
    if (e->IsSelected()) AddSelectionKind(e);
  }
}

void SDoc::SelectSameStyleAt(DocView* view, int x, int y, bool byPen) {
  bool haveReference = false;
  COLORREF color = 0;
  int style = 0;
  for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit) {
    SElem* e = *rit;
    if (!IsLive(e) || !e->HitTest(view, x, y, 0)) continue;
    e->Select(TRUE);
    AddSelectionKind(e);
    // A bitmap under the point is selected but gives no pen or brush to compare, so the search
    // goes on to what lies beneath it. If only bitmaps are hit, the method ends with those
    // selected.
    if (e->IsBitmap()) continue;
    color = byPen ? e->GetPenColor() : e->GetBrushColor();
    style = byPen ? e->GetPenStyle() : e->GetBrushStyle();
    haveReference = true;
    break;
  }
  if (!haveReference) return;
  for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit) {
    SElem* e = *rit;
    if (!IsLive(e) || e->IsBitmap()) continue;
    const COLORREF c = byPen ? e->GetPenColor() : e->GetBrushColor();
    const int s = byPen ? e->GetPenStyle() : e->GetBrushStyle();
    // Colour and style must both match; the same colour with another style is not enough.
    if (c == color && s == style) {
      e->Select(TRUE);
      AddSelectionKind(e);
    }
  }
}

// Returns 1 only when the topmost element found is not selected. 0 means either that it is
// selected or that nothing was found, so callers cannot tell those two apart.
int SDoc::HitTestSelectedAt(DocView* view, int x, int y, bool outlineOnly) {
  for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit) {
    SElem* e = *rit;
    if (IsLive(e) && e->HitTest(view, x, y, 0)) return e->IsSelected() ? 0 : 1;
  }
  // The interior is tried only after HitTest has failed on every live element, so a HitTest match
  // low in the stack takes precedence over the inside of an element above it.
  if (!outlineOnly) {
    for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit) {
      SElem* e = *rit;
      if (IsLive(e) && e->ContainsPoint(view, x, y)) return e->IsSelected() ? 0 : 1;
    }
  }
  return 0;
}

SElem* SDoc::HitTestElementFromTop(DocView* view, int x, int y) {
  for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit) {
    SElem* e = *rit;
    // The first element to accept ends the walk, so those beneath it are not asked.
    if (IsLive(e) && e->NodeOperation(view, x, y, CRect(0, 0, 0, 0))) return e;
  }
  return nullptr;
}

SElem* SDoc::DragHandleFromTop(DocView* view, int x, int y, BYTE mode) {
  for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit) {
    SElem* e = *rit;
    // Locked elements are passed over, which leaves the handles of an element beneath one within
    // reach.
    if (IsLive(e) && !e->IsLocked() && e->HitNode(view, x, y, mode)) return e;
  }
  return nullptr;
}

// ---------------------------------------------------------------------------
// Queries and copies

SElem* SDoc::GetTopSelectedElement() const {
  // Searches from the top, whereas GetFirstSelectedElement returns the lowest. The two differ as
  // soon as more than one element is selected.
  for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit)
    if (LiveSelected(*rit)) return *rit;
  return nullptr;
}

SElem* SDoc::GetTopSelectedPath() const {
  for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit)
    if (LiveSelected(*rit) && (*rit)->IsOpenPath()) return *rit;
  return nullptr;
}

SElem* SDoc::GetTopSelectedPathElement() const {
  for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit)
    if (LiveSelected(*rit) && (*rit)->IsPath()) return *rit;
  return nullptr;
}

SElem* SDoc::GetTopSelectedCircle() const {
  for (auto rit = m_elements.rbegin(); rit != m_elements.rend(); ++rit)
    if (LiveSelected(*rit) && (*rit)->IsCircle()) return *rit;
  return nullptr;
}

// Texts are found wherever they live: a text element answers for itself, a
// compound path for the text laid along it. What is returned is the text;
// the owner look-up gives the compound path instead, the element a command
// records, replaces and redraws.
SElem* SDoc::FindTextInEditMode() const {
  for (SElem* e : m_elements) {
    if (!IsLive(e)) continue;
    // A null text stays null through the cast, so elements without text drop out here. The editing
    // flag is read from the text itself, not from the compound path that carries it.
    if (SElem* t = AsElem(e->GetTextLine()); t && t->m_editing) return t;
  }
  return nullptr;
}

namespace {

// The first live element, from the head, whose text reports itself
// selected, and that text.
std::pair<SElem*, SElem*> FirstSelectedText(const SElemList& elements) {
  for (SElem* e : elements) {
    if (!IsLive(e)) continue;
    SElem* text = AsElem(e->GetTextLine());
    if (text && text->GetIfSelected() == text) return {e, text};
  }
  return {nullptr, nullptr};
}

}  // namespace

SElem* SDoc::FindSelectedText() const { return FirstSelectedText(m_elements).second; }

SElem* SDoc::FindSelectedTextOwner() const {
  const auto [owner, text] = FirstSelectedText(m_elements);
  // Only a compound path is returned in place of its text. For other owners the text is the
  // answer, and it is null when no selected text was found.
  if (owner && owner->IsSuperPath()) return owner;
  return text;
}

void SDoc::CopySelection(SElemList& list) {
  // The old contents of the target are disposed of before anything is copied, so the target must
  // not be the document's own list. The clones then belong to whoever holds the target.
  DeleteListObjects(list);
  for (SElem* e : m_elements) {
    if (!LiveSelected(e)) continue;
    if (SElem* clone = e->Clone()) list.push_back(clone);
  }
}

void SDoc::CopySelectionFlat(SElemList& list) {
  CopySelection(list);
  for (SElem* e : list) e->m_stepNumber = 0;
}

namespace {

void CopyHistory(const SElemList& from, SElemList& to) {
  for (SElem* snapshot : from) {
    SElem* copy = snapshot->Clone();
    if (!copy) continue;
    // Step number and label are carried over explicitly, so the copied history keeps its steps
    // whatever Clone does with these two fields.
    copy->m_stepNumber = snapshot->m_stepNumber;
    copy->m_labelId = snapshot->m_labelId;
    to.push_back(copy);
  }
}

void CopyList(const SElemList& source, SElemList& target, bool withHistory, bool keepSelection) {
  for (SElem* e : source) {
    SElem* clone = e->Clone();
    if (!clone) continue;
    if (withHistory) {
      // Both lists are cleared first, so that any history Clone brought along is not doubled by
      // the copies added next.
      SDoc::DeleteListObjects(clone->m_undoList);
      SDoc::DeleteListObjects(clone->m_redoList);
      CopyHistory(e->m_undoList, clone->m_undoList);
      CopyHistory(e->m_redoList, clone->m_redoList);
      clone->m_stepNumber = e->m_stepNumber;
    } else {
      // Without a history there are no steps to count, so the copy starts again at 0.
      clone->m_stepNumber = 0;
    }
    // The clone is only ever switched on here, and the document's kind mask is not touched.
    if (keepSelection && e->IsSelected()) clone->Select(TRUE);
    // Copies are appended and existing entries of the target stay, unlike in CopySelection, which
    // clears it first.
    target.push_back(clone);
  }
}

}  // namespace

void SDoc::CopyListWithHistory(const SElemList& source, SElemList& target, bool withHistory) {
  CopyList(source, target, withHistory, false);
}

void SDoc::CopyListSelected(const SElemList& source, SElemList& target, bool withHistory) {
  CopyList(source, target, withHistory, true);
}
