// Small helpers shared by the document's source files.
#pragma once

#include <algorithm>

#include "elements/elem.h"

namespace docutil {

// Bounds of an element (left, bottom, right, top in the slots of CRect).
inline CRect BoundsOf(SElem* e, bool withPen) {
  CRect r;
  e->GetBounds(&r, withPen ? TRUE : FALSE);
  return r;
}

// Union of two element rectangles in which an all-zero rectangle takes no part.
inline CRect UniteSkipNull(const CRect& a, const CRect& b) {
  if (b.IsRectNull()) return a;
  if (a.IsRectNull()) return b;
  return CRect(std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
               std::max(a.bottom, b.bottom));
}

inline bool IsLive(const SElem* e) { return e && !e->m_erased; }

}  // namespace docutil
