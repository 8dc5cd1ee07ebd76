#include "document/undo_record.h"

#include <utility>

#include "elements/services.h"

CUndo::CUndo() {
  // Whatever made the record, the elements' undo and redo steps must be able
  // to apply it.
  InstallUndoRecordHandler();
  m_from = CPoint(0, 0);
  m_to = CPoint(0, 0);
  m_oldBounds = CRect(0, 0, 0, 0);
}

SElem* CUndo::Clone() {
  auto* copy = new CUndo;
  copy->m_from = m_from;
  copy->m_to = m_to;
  copy->m_oldBounds = m_oldBounds;
  copy->m_scaleX = m_scaleX;
  copy->m_scaleY = m_scaleY;
  copy->m_kind = m_kind;
  copy->m_erased = m_erased;
  return copy;
}

int CUndo::ApplyUndo(SElem* element, int keepRedo) {
  if (m_kind == kInsert) {
    // The element leaves the drawing as it is now; Redo gives it back the
    // state it has now (a later step of the same command may have erased
    // it). The record's erased flag is the element's once it is applied.
    if (keepRedo) {
      auto* back = new CUndo;
      back->m_kind = kInsert;
      back->m_erased = element->m_erased;
      back->m_stepNumber = m_stepNumber;
      back->m_labelId = m_labelId;
      element->m_redoList.push_back(back);
    }
    element->Select(FALSE);
    element->m_erased = m_erased;
  } else if (m_kind == kMove) {
    if (keepRedo) {
      auto* inverse = new CUndo;
      inverse->m_kind = kMove;
      inverse->m_from = m_to;
      inverse->m_to = m_from;
      inverse->m_stepNumber = m_stepNumber;
      inverse->m_labelId = m_labelId;
      element->m_redoList.push_back(inverse);
    }
    element->Move(m_to.x, m_to.y, m_from.x, m_from.y);
  } else if (m_kind == kScale) {
    if (keepRedo) {
      SElem* clone = element->Clone();
      if (clone) {
        clone->m_stepNumber = m_stepNumber;
        clone->m_labelId = m_labelId;
        element->m_redoList.push_back(clone);
      }
    }
    CRect r = m_oldBounds;
    if (m_scaleX < 0) std::swap(r.left, r.right);
    // Slots: top holds the bottom, bottom holds the top.
    if (r.bottom < r.top && m_scaleY < 0) std::swap(r.top, r.bottom);
    element->SetScaledBounds(r.left, r.top, r.right, r.bottom, m_scaleX, m_scaleY, 0);
    element->SetBounds(r);
    element->RecalcBounds(1);
  }
  return 1;
}

int CUndo::ApplyRedo(SElem* element, int keepRedo) {
  if (m_kind == kInsert) {
    if (keepRedo) {
      auto* again = new CUndo;
      again->m_kind = kInsert;
      again->m_erased = 1;
      again->m_stepNumber = m_stepNumber;
      again->m_labelId = m_labelId;
      element->m_undoList.push_back(again);
    }
    element->m_erased = m_erased;
    element->m_stepNumber = m_stepNumber;
    element->m_labelId = m_labelId;
  } else if (m_kind == kMove && keepRedo) {
    auto* inverse = new CUndo;
    inverse->m_kind = kMove;
    inverse->m_from = m_to;
    inverse->m_to = m_from;
    inverse->m_stepNumber = m_stepNumber;
    inverse->m_labelId = m_labelId;
    element->m_undoList.push_back(inverse);
    element->Move(m_to.x, m_to.y, m_from.x, m_from.y);
    element->m_stepNumber = m_stepNumber;
    element->m_labelId = m_labelId;
  }
  return 1;
}

namespace {

class UndoRecordHandler : public ElemDeltaHistory {
 public:
  void UndoInto(SElem* snapshot, SElem* element, int pushRedo) override {
    if (auto* record = dynamic_cast<CUndo*>(snapshot)) record->ApplyUndo(element, pushRedo);
  }
  void RedoInto(SElem* snapshot, SElem* element, int pushRedo) override {
    if (auto* record = dynamic_cast<CUndo*>(snapshot)) record->ApplyRedo(element, pushRedo);
  }
};

}  // namespace

void InstallUndoRecordHandler() {
  static UndoRecordHandler handler;
  if (GetElemDeltaHistory() != &handler) SetElemDeltaHistory(&handler);
}
