// The corner registration marks of print and cut: the set of three that the
// File menu places on the printed page, erasing them, and the distances the
// cutter reads from them.
#include <algorithm>
#include <memory>

#include "document/doc.h"
#include "document/doc_util.h"
#include "elements/shapes/registre.h"

using docutil::IsLive;

namespace {

constexpr int kPageMargin = 1000;
constexpr int kMaxWidth = 80700, kMaxHeight = 74000;
constexpr int kMinX = 5000, kMinY = 2000;
constexpr int kFirstInset = 200, kThirdInset = 10000;
constexpr int kMarkPenWidth = 196;
constexpr UINT kUndoInsert = 2438;

CRegistre* CornerMark(SElem* e) {
  if (!IsLive(e) || !e->IsRegistre()) return nullptr;
  auto* r = dynamic_cast<CRegistre*>(e);
  return r && r->m_markKind == 3 ? r : nullptr;
}

}  // namespace

RegistrationPlacement SDoc::PlaceRegistrationMarks(const CRect& page, int size, bool landscape, bool widthLimit) {
  // The printer's page less a margin; y grows upward (top holds the low y).
  int L = page.left + kPageMargin, B = page.top + kPageMargin;
  int R = page.right - kPageMargin, T = page.bottom - kPageMargin;
  if (landscape) {
    if (T - B > kMaxHeight) T = B + kMaxHeight;
    if (B < kMinX) B = kMinX;
  } else if (widthLimit && R - L > kMaxWidth) {
    R = kMaxWidth;
  }
  RegistrationPlacement p;
  p.area = CRect(L, B, R, T);
  const int x1 = std::max(L + kFirstInset, kMinX);
  const int y1 = std::max(B, kMinY);
  const int X = (!landscape && widthLimit && R - L + kThirdInset > kMaxWidth) ? kMaxWidth : R;
  p.origin[0] = CPoint(x1, y1);
  p.origin[1] = CPoint(x1, T - size);
  p.origin[2] = CPoint(X - kThirdInset, y1);
  p.reference[0] = CPoint(x1, y1);
  p.reference[1] = CPoint(x1, T);
  p.reference[2] = CPoint(X - kThirdInset + size, y1);
  return p;
}

void SDoc::AddRegistrationMarks(DocView* view, int size, const CRect& page, bool landscape, bool widthLimit) {
  const RegistrationPlacement place = PlaceRegistrationMarks(page, size, landscape, widthLimit);
  const double vertical = (place.reference[1].y - place.reference[0].y) / 10000.0;
  const double horizontal = (place.reference[2].x - place.reference[1].x) / 10000.0;

  // The set in place goes in the first mark's undo step, so that undoing the
  // new set gives the old one back.
  bool newStep = true;
  for (SElem* e : m_elements) {
    if (!IsLive(e) || !e->IsRegistre()) continue;
    SaveElementForUndo(e, true, kUndoInsert, newStep);
    newStep = false;
  }
  EraseRegistrationMarks();

  for (int k = 0; k < 3; ++k) {
    auto mark = std::make_unique<CRegistre>(3);
    mark->m_markSize = size;
    mark->SetShape(3 + k);
    mark->Translate(0, 0, place.origin[k].x, place.origin[k].y);
    mark->m_anchorX = place.reference[k].x;
    mark->m_anchorY = place.reference[k].y;
    mark->m_originFlag = k == 0 ? 1 : 0;
    mark->m_position = k + 1;
    mark->m_heightInches = vertical;
    mark->m_widthInches = horizontal;
    mark->SetBrushStyle(0, 0);
    mark->SetBrushColor(0, 0);
    mark->SetPenColor(0, 0);
    mark->SetBrushHatch(0, 0);
    mark->SetPenWidth(kMarkPenWidth, 0);
    if (k == 2) mark->SetPenStyle(0, 0);
    if (SElem* copy = mark->Clone()) AddElement(copy, k > 0 || newStep);
  }
  if (view) InvalidateDocRect(view, place.area.left, place.area.top, place.area.right, place.area.bottom);
}

void SDoc::EraseRegistrationMarks() {
  for (SElem* e : m_elements)
    if (e->IsRegistre()) {
      e->Select(FALSE);
      e->m_erased = 1;
    }
  RecomputeSelectionKinds(m_elements);
}

bool SDoc::GetRegistrationMarkSize(float& vertical, float& horizontal) const {
  for (SElem* e : m_elements)
    if (CRegistre* r = CornerMark(e)) {
      vertical = static_cast<float>(r->m_heightInches);
      horizontal = static_cast<float>(r->m_widthInches);
      return true;
    }
  return false;
}
