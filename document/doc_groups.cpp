// Groups and attributes of the selection: grouping and breaking groups, pen
// and fill colours, styles and widths, and the colour list of the drawing.

#include <algorithm>
#include <set>

#include "document/doc.h"
#include "document/doc_sort.h"
#include "document/doc_util.h"
#include "elements/shape.h"
#include "elements/sort.h"
#include "path/path.h"
#include "platform/message.h"

using docutil::BoundsOf;
using docutil::IsLive;
using docutil::UniteSkipNull;

// Rebuilds the drawing's element list when elements are grouped, ungrouped, masked or sorted, and
// changes pen and fill attributes in place. Work on the inside of groups and text lines goes
// through static hooks that start out empty and have to be set from elsewhere. Replacing elements
// follows one path: the old element is saved for undo, its replacement is added in the same undo
// step, then the view is told what to repaint. The attribute setters share ChangeTargets, which
// saves each target before changing it and hands back the area touched.
SDoc::GroupOps SDoc::s_groupOps;
std::function<void(SElem*, std::vector<COLORREF>&)> SDoc::s_textColors;
std::function<void(SElem*)> SDoc::s_textSolidifyNullPens;
std::function<void(SDoc&, SElem*, SElemList&, COLORREF)> SDoc::s_textPathsOfColor;
std::function<void(DocView*, const std::vector<CString>&)> SDoc::s_showLines;

namespace {

// All three channels are 255, so the value reads the same in RGB and in the BGR order of COLORREF.
constexpr COLORREF kWhite = 0xFFFFFF;
// Undo labels of the attribute commands.
constexpr UINT kUndoColour = 2626;
constexpr UINT kUndoPenStyle = 2632;
constexpr UINT kUndoBrushStyle = 2633;
constexpr UINT kUndoPenSize = 2634;
// The group key that the colour-cut preparation gives a white outline.
constexpr int kWhiteOutlineKey = -9998;

// Returns a reference to slot 1 of the class indices, so a caller could also write the key through
// it.
int& GroupKey(SElem* e) { return e->m_classIndices[1]; }

// The dynamic_cast leaves elements that are not an EShape untouched, so callers need not check the
// type first.
void ClearMaskMarks(SElem* e) {
  if (auto* shape = dynamic_cast<EShape*>(e)) {
    shape->m_content = 0;
    shape->m_mask = 0;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Grouping

void SDoc::GroupSelection(int mask, DocView* view, int kind) {
  // Without the hooks that make a group and copy into it, nothing is touched and the selection
  // stays as it was.
  const GroupOps& ops = s_groupOps;
  if (!ops.make || !ops.addCopy) return;
  SElem* group = ops.make(kind);
  if (!group) return;
  bool haveFill = false;
  COLORREF fill = 0;
  // The selection is copied into the new group before anything is recorded. Giving up in this loop
  // or just after it therefore only has to delete the group and leaves no undo step behind.
  for (SElem* e : m_elements) {
    if (e->IsTemplate()) {
      e->Select(FALSE);
      continue;
    }
    if (!e->IsSelected() || e->m_erased || e->IsDimensionLines() || e->IsRegistre()) continue;
    if (kind == 1) {
      // With kind 1, one such element cancels the whole command, whereas an open shape is merely
      // skipped. The selection kinds are recomputed on the way out because templates may already
      // have been deselected by this loop.
      if (e->IsBitmap() || e->IsPicture() || e->IsSuperPath() || e->IsShadow()) {
        AfxMessageBox(IDS_GROUP_TRANSPARENCY_WARNING, MB_ICONWARNING);
        delete group;
        RecomputeSelectionKinds(m_elements);
        return;
      }
      if (!e->m_closed) continue;
      // A closed path needs three points to enclose anything.
      if (e->IsPath() && static_cast<EPath*>(e)->m_points.size() < 3) continue;
      // The last fill that is not white wins. Fills of red, white and blue in list order give
      // blue; if all are white, haveFill stays false and the group later gets colour 0, which is
      // black.
      if (e->GetBrushColor() != kWhite) {
        haveFill = true;
        fill = e->GetBrushColor();
      }
      ops.addCopy(group, e, view);
    } else {
      ops.addCopy(group, e, nullptr);
    }
  }
  // Counts what really went into the group, not what was selected: three selected shapes of which
  // two were skipped give a count of 1, and no group is made.
  if (ops.count(group) < 2) {
    delete group;
    RecomputeSelectionKinds(m_elements);
    return;
  }
  // Must run while the originals are still the selection and the group is not yet in the drawing.
  // It opens the undo step that AddElement joins further down by passing false.
  SaveSelectionForUndo(true, IDS_UNDO_GROUP, true);
  // The bottom element clips the ones above it; the others keep drawing.
  if (mask) {
    // Index 0 is the element copied first, the lowest selected one in the drawing order. A group
    // at the bottom has its children marked through the hook; a path carries the marks itself.
    SElem* bottom = ops.at ? ops.at(group, 0) : nullptr;
    if (bottom && bottom->IsPicture()) {
      if (ops.markChildrenAsMask) ops.markChildrenAsMask(bottom);
    } else if (bottom && bottom->IsPath()) {
      auto* shape = static_cast<EShape*>(bottom);
      shape->m_content = 1;
      shape->m_mask = 1;
    }
  }
  group->RecalcBounds(1);
  if (ops.selectWithChildren)
    ops.selectWithChildren(group);
  else
    group->Select(TRUE);
  group->m_erased = 0;
  AddElement(group, false);
  if (kind == 1) group->SetBrushColor(haveFill ? fill : 0, 0);
  RecomputeSelectionKinds(m_elements);
  SetModified(TRUE);
  if (view) {
    const CRect b = BoundsOf(group, true);
    // The conversion to device units can swap edges, so the rectangle is normalized before it is
    // used for repainting.
    CRect d = view->DocToDevRect(b.left, b.top, b.right, b.bottom);
    d.NormalizeRect();
    if (kind == 1)
      view->InvalidateArea(&d, TRUE);
    else
      InvalidateDocRect(view, b.left, b.top, b.right, b.bottom);
    view->DiscardTracker();
  }
}

void SDoc::BreakGroups(DocView* view, int allLevels) {
  const GroupOps& ops = s_groupOps;
  if (!ops.count || !ops.at || !ops.releaseChildren) return;
  CRect area;
  // From the top down; the elements appended at the tail are not visited.
  auto it = m_elements.end();
  // AddElement runs inside this walk, so the container must keep its iterators valid when elements
  // are appended.
  while (it != m_elements.begin()) {
    --it;
    SElem* group = *it;
    if (!group->IsPicture() || group->m_erased || !group->IsSelected()) continue;
    SaveElementForUndo(group, true, IDS_UNDO_BREAK_GROUP, true);
    SElemList taken;
    // At level 0 the direct children themselves become drawing elements, so they are gathered
    // before releaseChildren is called on the group. The other branch adds what collectLeafCopies
    // yields and does not release the group's own children.
    if (allLevels == 0) {
      const int n = ops.count(group);
      for (int i = 0; i < n; ++i)
        if (SElem* child = ops.at(group, i)) taken.push_back(child);
      ops.releaseChildren(group);
    } else if (ops.collectLeafCopies) {
      ops.collectLeafCopies(group, taken);
    }
    for (SElem* e : taken) {
      if (!e->IsPicture() && !e->IsBitmap()) ClearMaskMarks(e);
      e->m_erased = 0;
      // Step number 0 matches no open undo step; SortDrawingForFilling, for example, only treats
      // an element as recorded when its number equals a step above 0.
      e->m_stepNumber = 0;
      e->Select(TRUE);
      e->RecalcBounds(1);
      AddElement(e, false);
      area = UniteSkipNull(area, BoundsOf(e, true));
    }
  }
  RecomputeSelectionKinds(m_elements);
  if (!area.IsRectNull()) {
    SetModified(TRUE);
    InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
  }
  if (view) view->DiscardTracker();
}

// ---------------------------------------------------------------------------
// Clip masks

void SDoc::MaskSelection(DocView* view) {
  if (CountSelected() < 2) {
    AfxMessageBox(IDS_MASK_NEEDS_TWO, MB_OK);
    return;
  }
  // Taken before grouping, while the selection is still the separate elements. Clipping can hide
  // parts of them, so the whole former area has to be repainted.
  CRect area = GetSelectionBounds(true, 0, false);
  // The group lands on top of the drawing and keeps the elements' order; the
  // elements themselves stay where they were, so Undo puts them back there.
  GroupSelection(1, view, 0);
  area.NormalizeRect();
  if (view && !area.IsRectNull()) {
    CRect d = view->DocToDevRect(area.left, area.top, area.right, area.bottom);
    d.NormalizeRect();
    view->InvalidateArea(&d, TRUE);
  }
}

bool SDoc::HasMaskedGroup() const {
  const GroupOps& ops = s_groupOps;
  if (!ops.hasMaskedChild) return false;
  for (SElem* e : m_elements)
    if (e->IsPicture() && ops.hasMaskedChild(e)) return true;
  return false;
}

void SDoc::CancelSelectionMasks(DocView* view) {
  const GroupOps& ops = s_groupOps;
  if (!ops.count || !ops.at || !ops.releaseChildren || !ops.hasMaskedChild) return;
  CRect area;
  bool first = true;
  // From the top down; the freed children appended at the tail are not visited.
  auto it = m_elements.end();
  while (it != m_elements.begin()) {
    --it;
    SElem* group = *it;
    if (!group->IsPicture() || group->m_erased || !group->IsSelected() || !ops.hasMaskedChild(group)) continue;
    // The batch opens only when the first masked group turns up. The same flag opens a new undo
    // step for that group alone, so the groups that follow join it and one Undo restores them
    // together.
    if (first) BeginRecordBatch();
    SaveElementForUndo(group, true, IDS_UNDO_BREAK_GROUP, first);
    first = false;
    SElemList taken;
    const int n = ops.count(group);
    for (int i = 0; i < n; ++i)
      if (SElem* child = ops.at(group, i)) taken.push_back(child);
    ops.releaseChildren(group);
    for (SElem* e : taken) {
      if (!e->IsPicture() && !e->IsBitmap()) ClearMaskMarks(e);
      e->m_erased = 0;
      e->m_stepNumber = 0;
      e->Select(TRUE);
      e->RecalcBounds(1);
      AddElement(e, false);
      area = UniteSkipNull(area, BoundsOf(e, true));
    }
  }
  // If the flag is still set, no batch was opened, so this return has to come before
  // EndRecordBatch.
  if (first) return;
  EndRecordBatch();
  RecomputeSelectionKinds(m_elements);
  SetModified(TRUE);
  if (!area.IsRectNull()) InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
  if (view) view->DiscardTracker();
}

// ---------------------------------------------------------------------------
// Pen and fill attributes

namespace {

// The elements the attribute commands change: live, not bitmaps, selected or
// the text in edit while the text tool is current.
bool IsAttributeTarget(SElem* e, bool textTool) {
  if (!IsLive(e) || e->IsBitmap()) return false;
  return e->IsSelected() || (textTool && e->m_editing);
}

}  // namespace

namespace {

// Records each target once in one step, changes it and unites its bounds.
template <typename Change>
CRect ChangeTargets(SDoc& doc, UINT label, bool textTool, bool withPen, bool beforeToo,
                    Change change) {
  // Starts as a null rectangle, which UniteSkipNull ignores. A null result therefore tells the
  // caller that there is nothing to repaint.
  CRect area;
  bool first = true;
  for (SElem* e : doc.m_elements) {
    if (!IsAttributeTarget(e, textTool)) continue;
    // Needed when a change can shrink the element: with a pen going from width 10 to 2, the new
    // bounds alone would leave the rim of the old outline on screen.
    if (beforeToo) area = UniteSkipNull(area, BoundsOf(e, withPen));
    if (first) doc.BeginRecordBatch();
    // Saved before the change so that the record holds the old attributes. A target that the
    // change then leaves alone, such as one with the page colour, is recorded all the same.
    doc.SaveElementForUndo(e, false, label, first);
    first = false;
    change(e);
    area = UniteSkipNull(area, BoundsOf(e, withPen));
  }
  if (!first) {
    doc.EndRecordBatch();
    doc.SetModified(TRUE);
  }
  return area;
}

// A null view counts as not using the text tool, so an element that is being edited but not
// selected is then no target.
bool TextToolOf(DocView* view) { return view && view->CurrentToolId() == 3; }

}  // namespace

void SDoc::ApplyPenColor(DocView* view, COLORREF colour, bool selectionTool) {
  const CRect r = ChangeTargets(*this, kUndoColour, TextToolOf(view), true, false,
                                [&](SElem* e) { e->SetPenColor(colour, selectionTool ? 1 : 0); });
  if (!r.IsRectNull()) InvalidateDocRect(view, r.left, r.top, r.right, r.bottom);
}

void SDoc::ApplyBrushColor(DocView* view, COLORREF colour) {
  const CRect r = ChangeTargets(*this, kUndoColour, TextToolOf(view), true, false,
                                [&](SElem* e) { e->SetBrushColor(colour, 1); });
  if (r.IsRectNull()) return;
  if (WireframeMode && view)
    view->InvalidateArea(nullptr, TRUE);
  else
    InvalidateDocRect(view, r.left, r.top, r.right, r.bottom);
}

void SDoc::SetPenColorFromBrush(DocView* view) {
  const COLORREF page = m_pageColor;
  const CRect r = ChangeTargets(*this, kUndoColour, TextToolOf(view), true, false, [&](SElem* e) {
    if (e->IsPicture()) {
      if (s_groupOps.outlineFromFill) s_groupOps.outlineFromFill(e);
      return;
    }
    const COLORREF c = e->GetBrushColor();
    // A fill in the page colour, or no fill at all, is not carried over; the outline then keeps
    // its style and colour.
    if (c != page && !e->HasNoFill()) {
      e->SetPenStyle(0, 0);
      e->SetPenColor(c, 0);
    }
  });
  if (!r.IsRectNull()) InvalidateDocRect(view, r.left, r.top, r.right, r.bottom);
}

void SDoc::SetBrushColorFromPen(DocView* view) {
  const COLORREF page = m_pageColor;
  const CRect r = ChangeTargets(*this, kUndoColour, TextToolOf(view), true, false, [&](SElem* e) {
    if (e->IsPicture()) {
      if (s_groupOps.fillFromOutline) s_groupOps.fillFromOutline(e);
      return;
    }
    const COLORREF c = e->GetPenColor();
    if (c != page && !e->HasNoPen()) {
      // FillAtPoint passes the LOGBRUSH style to this setter, so 0 is BS_SOLID: the element gets a
      // solid fill before it takes the pen's colour.
      e->SetBrushStyle(0, 0);
      e->SetBrushColor(c, 1);
    }
  });
  if (!r.IsRectNull()) InvalidateDocRect(view, r.left, r.top, r.right, r.bottom);
}

CRect SDoc::ApplyBrushStyle(int style) {
  // Unlike the colour setters, this one and the pen width and style setters below do not repaint;
  // the caller has to invalidate the returned rectangle. The text tool is looked up in the active
  // view, as no view is passed in.
  return ChangeTargets(*this, kUndoBrushStyle, TextToolOf(m_activeView), false, false,
                       [&](SElem* e) { e->SetBrushStyle(style, 0); });
}

CRect SDoc::ApplyPenWidth(int width) {
  CRect r = ChangeTargets(*this, kUndoPenSize, TextToolOf(m_activeView), true, true,
                          [&](SElem* e) { e->SetPenWidth(width, 0); });
  r.NormalizeRect();
  return r;
}

CRect SDoc::SetPenStyle(int style) {
  CRect r = ChangeTargets(*this, kUndoPenStyle, TextToolOf(m_activeView), false, false,
                          [&](SElem* e) { e->SetPenStyle(style, e->m_editing ? 1 : 0); });
  r.NormalizeRect();
  return r;
}

void SDoc::SetPenRescale(BOOL flag) {
  for (SElem* e : m_elements)
    if (IsLive(e) && e->IsSelected()) e->SetPenRescale(flag);
}

BOOL SDoc::GetPenRescale(int* count) const {
  int n = 0;
  // Stays the answer when nothing live is selected; a count of 0 lets the caller tell that case
  // apart. Otherwise the result is 1 only if every selected element has the flag, so the first one
  // without it ends the search.
  BOOL result = SElem().m_penRescale;  // the value new elements receive
  for (SElem* e : m_elements) {
    if (!IsLive(e) || !e->IsSelected()) continue;
    ++n;
    if (e->GetPenRescale()) {
      result = 1;
    } else {
      result = 0;
      break;
    }
  }
  if (count) *count = n;
  return result;
}

// ---------------------------------------------------------------------------
// Colours of the drawing and fill order

void SDoc::CollectDrawingColors(std::vector<COLORREF>& colours, int /*option*/, int selectedOnly) {
  // Seeded with the colours the caller already has, so those stay in front and are not repeated. A
  // list holding red, with red and blue elements in the drawing, ends as red, blue.
  std::set<COLORREF> have(colours.begin(), colours.end());
  auto add = [&](COLORREF c) {
    if (have.insert(c).second) colours.push_back(c);
  };
  for (SElem* e : m_elements) {
    if (e->m_erased || e->IsBitmap() || e->IsRegistre()) continue;
    if (selectedOnly && !e->IsSelected()) continue;
    if (e->IsPicture()) {
      std::vector<COLORREF> inner;
      if (s_groupOps.collectColors) s_groupOps.collectColors(e, inner);
      for (COLORREF c : inner) add(c);
      continue;
    }
    if (e->IsTextLine()) {
      std::vector<COLORREF> inner;
      if (s_textColors) s_textColors(e, inner);
      for (COLORREF c : inner) add(c);
      continue;
    }
    // An element with both pen and fill adds only its pen colour; the fill counts only when there
    // is no pen.
    COLORREF c = e->HasNoPen() ? e->GetBrushColor() : e->GetPenColor();
    // This case also alters the element: it is listed as white while its pen is set to colour 0,
    // and a pen style below 7 becomes 1. These changes are not recorded for undo here.
    if (GroupKey(e) == kWhiteOutlineKey) {
      c = kWhite;
      if (e->GetPenStyle() < 7) e->SetPenStyle(1, 0);
      e->SetPenColor(0, 0);
    }
    add(c);
  }
}

void SDoc::SortByColor(DocView* view) { SortDrawingForFilling(*this, view, true); }

// Sorts clones and compares the result with the original before touching the drawing, so a sort
// that changes nothing leaves no undo step. With newStep false, the work joins the step already
// open.
void SortDrawingForFilling(SDoc& doc, DocView* view, bool newStep) {
  std::vector<SElem*> order;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased) order.push_back(e);
  // Elements the open step already records (joined, not opened): they are
  // moved and recoloured as they are, their record undoes that too.
  auto inStep = [&](const SElem* e) { return !newStep && doc.m_undoStep > 0 && e->m_stepNumber == doc.m_undoStep; };
  // The sort changes fills and order: the whole drawing is one undo step, as
  // erased originals and live copies in the sorted order.
  std::vector<SElem*> items;  // what goes into the sorted order
  // Runs parallel to items: equal entries at one index mean the element is used as it is,
  // different ones mean a clone. An element whose Clone returns null is in neither list and stays
  // where it is.
  std::vector<SElem*> sources;
  items.reserve(order.size());
  for (SElem* e : order) {
    SElem* c = inStep(e) ? e : e->Clone();
    if (!c) continue;
    if (c != e) {
      c->Select(e->IsSelected());
      c->m_stepNumber = 0;
      // The clone is a new element to the undo system and must not carry the history of its
      // source.
      c->m_undoList.clear();
      c->m_redoList.clear();
    }
    items.push_back(c);
    sources.push_back(e);
  }
  if (items.empty()) return;
  // The sort recolours: it works on copies of the fills of the elements
  // taken as they are, put back when nothing changes.
  std::vector<COLORREF> fills;
  for (SElem* c : items) fills.push_back(c->GetBrushColor());
  // Only this list is reordered; items keeps the old order for the comparison.
  std::vector<SElem*> probe = items;
  SSort sorter;
  sorter.SortList(probe, doc.m_pageColor);
  bool same = true;
  // Compares the order, then the fill against the source, then against the saved fill. The last
  // test is needed for elements used as they are, which are their own source and would always
  // match it.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (probe[i] != items[i] || items[i]->GetBrushColor() != sources[i]->GetBrushColor() ||
        items[i]->GetBrushColor() != fills[i])
      same = false;
  if (same) {
    // Only clones are deleted; an entry also found in sources still belongs to the drawing.
    for (SElem* c : items)
      if (std::find(sources.begin(), sources.end(), c) == sources.end()) delete c;
    return;
  }
  // Whichever comes first, a save or an add, opens the step; everything after it joins.
  bool first = newStep;
  doc.BeginRecordBatch();
  for (std::size_t i = 0; i < sources.size(); ++i) {
    if (items[i] == sources[i]) continue;
    doc.SaveElementForUndo(sources[i], true, IDS_UNDO_POSITION, first);
    first = false;
  }
  // Each element goes to the tail in sorted order, which builds the new order there. Take A,
  // already in the step, and B with clone B2, sorted as B2, A: the list goes from A, B to A, B, B2
  // and then B, B2, A, where B is the erased original.
  for (SElem* c : probe) {
    const auto at = std::find(doc.m_elements.begin(), doc.m_elements.end(), c);
    if (at != doc.m_elements.end()) {
      // One of the step's own results: moved to its place at the end.
      doc.m_elements.erase(at);
      doc.m_elements.push_back(c);
      continue;
    }
    doc.AddElement(c, first);
    first = false;
  }
  doc.EndRecordBatch();
  doc.SetModified(TRUE);
  if (view) view->InvalidateArea(nullptr, TRUE);
}
