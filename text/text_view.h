// The view conversions the text element uses, on top of the element view.
#pragma once

#include <cmath>

#include "document/services.h"
#include "elements/services.h"

namespace textview {

// Document point of a client pixel.
inline CPoint DevToDoc(const ElemView* view, int x, int y) {
  if (!view) return CPoint(x, y);
  if (auto* dv = dynamic_cast<const DocView*>(view)) return dv->DevToDoc(x, y);
  double m[6];
  view->DocToDevAffine(m);
  const double det = m[0] * m[3] - m[1] * m[2];
  if (det == 0) return CPoint(x, y);
  const double px = x - m[4], py = y - m[5];
  const double dx = (m[3] * px - m[2] * py) / det;
  const double dy = (-m[1] * px + m[0] * py) / det;
  return CPoint(static_cast<int>(std::floor(dx + 0.5)), static_cast<int>(std::floor(dy + 0.5)));
}

// Exact device coordinates of a document coordinate (no rounding).
inline double DocToDevXExact(const ElemView* view, double x) {
  double m[6];
  view->DocToDevAffine(m);
  return m[0] * x + m[4];
}
inline double DocToDevYExact(const ElemView* view, double y) {
  double m[6];
  view->DocToDevAffine(m);
  return m[3] * y + m[5];
}

// Normalised device rectangle of a document rectangle (left, bottom, right, top).
inline CRect DocToDevRectN(const ElemView* view, const CRect& docRect) {
  CRect r = view->DocToDevRect(docRect.left, docRect.top, docRect.right, docRect.bottom);
  r.NormalizeRect();
  return r;
}

// The view scrolls by the pixels (the text caret keeps itself visible).
inline void AutoScroll(ElemView* view, int dx, int dy) {
  if (auto* dv = dynamic_cast<DocView*>(view)) dv->AutoScroll(dx, dy);
}

}  // namespace textview
