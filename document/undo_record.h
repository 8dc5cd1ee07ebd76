// CUndo: an undo record that holds no copy of its element's geometry, only a
// move (kind 0), a resize of the whole element (kind 1) or the element's
// arrival in the drawing (kind 2: undone, the element is erased; redone, it
// is back as it is). It lives only in the undo and redo lists of an element
// and is never drawn or saved.
#pragma once

#include "elements/elem.h"

class CUndo : public SElem {
 public:
  enum { kMove = 0, kScale = 1, kInsert = 2 };

  CUndo();
  BOOL IsUndo() override { return 1; }
  SElem* Clone() override;

  // Takes the element back to its state before the recorded change; with
  // keepRedo the inverse goes to the element's redo list.
  int ApplyUndo(SElem* element, int keepRedo);
  // Re-applies the change recorded by a record of the redo list.
  int ApplyRedo(SElem* element, int keepRedo);

  CPoint m_from;
  CPoint m_to;
  CRect m_oldBounds;  // left, bottom, right, top slots as element bounds
  double m_scaleX = 1.0;
  double m_scaleY = 1.0;
  int m_kind = kMove;
};

// Routes the element history's delta records to CUndo; the document installs
// it once (InstallUndoRecordHandler is idempotent).
void InstallUndoRecordHandler();
