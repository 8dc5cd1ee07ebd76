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

// Elements lie apart in memory, each behind a list node: a walk over
// thousands of them asks for the one a few places ahead while it works on
// this one, so that the first reads of each (its kind, flags, bounds and
// whether it is closed) find it at hand. `ahead` is moved on with the walk.
template <class It>
inline void PrefetchAhead(It& ahead, It end) {
  if (ahead == end) return;
  const SElem* e = *ahead;
  __builtin_prefetch(e);
  __builtin_prefetch(&e->m_selected);
  __builtin_prefetch(&e->m_erased);
  __builtin_prefetch(&e->m_closed);
  ++ahead;
}

// An iterator `distance` places after `from` (or `end`).
template <class It>
inline It Ahead(It from, It end, int distance) {
  for (int k = 0; k < distance && from != end; ++k) ++from;
  return from;
}

}  // namespace docutil
