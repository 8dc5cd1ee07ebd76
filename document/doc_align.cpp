// Justification and alignment of the selection: the selected elements are
// lined up on a side or a centre of their own bounds or of the page; a single
// selected text lines up its lines inside itself instead.
#include <algorithm>

#include "document/doc.h"
#include "document/doc_util.h"
#include "platform/profile.h"

using docutil::IsLive;
using docutil::UniteSkipNull;

// The text element installs its own line alignment; without it a text moves
// as a whole, as any other element does.
std::function<void(SElem*, int, int)> SDoc::s_alignTextLines;
std::function<void(SElem*)> SDoc::s_justifyTextSpaces;
std::function<CRect(DocView*)> SDoc::s_printerPageOf;

namespace {

enum Side { kLeft, kCentreX, kRight, kTop, kBottom, kCentreY };

// The text element's line operations, by side.
int TextLineOperation(Side side) {
  switch (side) {
    case kLeft: return 0;
    case kCentreX: return 1;
    case kRight: return 2;
    case kTop: return 3;
    case kBottom: return 4;
    case kCentreY: return 5;
  }
  return 0;
}

void AlignElement(SElem* e, Side side, int c) {
  switch (side) {
    case kLeft: e->AlignLeft(c); break;
    case kCentreX: e->AlignCenterX(c); break;
    case kRight: e->AlignRight(c); break;
    case kTop: e->AlignTop(c); break;
    case kBottom: e->AlignBottom(c); break;
    case kCentreY: e->AlignCenterY(c); break;
  }
}

bool IsText(SElem* e) { return e->IsTextLine() != FALSE; }

}  // namespace

int SDoc::CountSelected() const {
  int n = 0;
  for (SElem* e : m_elements)
    if (IsLive(e) && e->IsSelected()) ++n;
  return n;
}

CRect SDoc::JustificationPage(DocView* view) const {
  const CRect sign(0, 0, m_pageWidth, m_pageHeight);
  if (GetProfileInt("Preference", "Justification", 0) != 1) return sign;
  CRect printer = s_printerPageOf ? s_printerPageOf(view) : CRect();
  printer.NormalizeRect();
  return printer.IsRectEmpty() ? sign : printer;
}

// The common frame: one undo step (when asked), every selected live element
// from the top down on the coordinate, then the old and new places repainted.
// The selection's bounds and the page are read before anything moves.
namespace {

struct AlignJob {
  Side side;
  bool page;
  bool record;
  UINT label;
};

}  // namespace

static void RunAlignment(SDoc& doc, DocView* view, const AlignJob& job) {
  const CRect own = doc.GetSelectionBounds(false, 0, false);
  const CRect before = doc.GetSelectionBounds(true, 0, true);
  // Template frames are in the selection's record, so Undo puts them back
  // with the rest.
  if (job.record) doc.SaveSelectionForUndo(false, job.label, true);
  CRect reference = own;
  if (job.page) reference = doc.JustificationPage(view);
  reference.NormalizeRect();
  // Element rectangles: left, bottom (top slot), right, top (bottom slot).
  int c = 0;
  switch (job.side) {
    case kLeft: c = reference.left; break;
    case kRight: c = reference.right; break;
    case kCentreX: c = (reference.left + reference.right) / 2; break;
    case kBottom: c = reference.top; break;
    case kTop: c = reference.bottom; break;
    case kCentreY: c = (reference.top + reference.bottom) / 2; break;
  }
  const int n = doc.CountSelected();
  if (n == 0) {
    // Nothing moves; the page of a page variant is shown again.
    if (job.page && view) doc.InvalidateDocRect(view, reference.left, reference.top, reference.right, reference.bottom);
    return;
  }
  if (view) view->DiscardTracker();
  for (auto it = doc.m_elements.rbegin(); it != doc.m_elements.rend(); ++it) {
    SElem* e = *it;
    if (!IsLive(e) || !e->IsSelected()) continue;
    if (n == 1 && IsText(e) && SDoc::s_alignTextLines)
      SDoc::s_alignTextLines(e, TextLineOperation(job.side), c);
    else
      AlignElement(e, job.side, c);
    e->RecalcBounds(1);
  }
  const CRect after = doc.GetSelectionBounds(true, 0, true);
  CRect area = UniteSkipNull(before, after);
  area.NormalizeRect();
  if (view) {
    view->InvalidateSelectionMarks();
    doc.InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
  }
  doc.SetModified(TRUE);
}

void SDoc::CenterSelection(DocView* view, bool page, CDC* /*dc*/, bool recordUndo) {
  RunAlignment(*this, view, {kCentreX, page, recordUndo, kUndoAlign});
}

void SDoc::CenterSelectionVertically(DocView* view, bool page, CDC* /*dc*/) {
  RunAlignment(*this, view, {kCentreY, page, true, kUndoCenterJustify});
}

void SDoc::AlignSelectionLeft(DocView* view, CDC* /*dc*/, bool page) {
  RunAlignment(*this, view, {kLeft, page, true, kUndoAlign});
}

void SDoc::AlignSelectionRight(DocView* view, CDC* /*dc*/, bool page) {
  RunAlignment(*this, view, {kRight, page, true, kUndoAlign});
}

void SDoc::AlignSelectionTop(DocView* view, CDC* /*dc*/) {
  RunAlignment(*this, view, {kTop, false, true, kUndoAlign});
}

void SDoc::AlignSelectionBottom(DocView* view, CDC* /*dc*/) {
  RunAlignment(*this, view, {kBottom, false, true, kUndoAlign});
}

void SDoc::JustifyTextSpacing(DocView* view) {
  std::vector<SElem*> texts;
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it)
    if (IsLive(*it) && (*it)->IsSelected() && IsText(*it)) texts.push_back(*it);
  if (texts.empty()) return;  // no step for a selection without text
  SaveSelectionForUndo(false, kUndoAlign, true);
  if (view) view->DiscardTracker();
  CRect area;
  auto add = [&area](SElem* e) {
    CRect b;
    e->GetBounds(&b, TRUE);
    b.NormalizeRect();
    area = UniteSkipNull(area, b);
  };
  for (SElem* t : texts) {
    add(t);
    CRect b;
    t->GetBounds(&b, FALSE);
    b.NormalizeRect();
    if (s_alignTextLines) s_alignTextLines(t, 0, b.left);
    t->RecalcBounds(1);
    add(t);
    if (s_justifyTextSpaces) s_justifyTextSpaces(t);
    t->RecalcBounds(1);
    add(t);
  }
  if (view) {
    view->InvalidateSelectionMarks();
    InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
  }
  SetModified(TRUE);
}
