/*
 * Reaches a window's drawing by two routes, its document object or its view, and tests elements
 * for being live; null passes through each step as null or false.
 */
#include "app/shell/child_drawing.h"

#include "app/shell/child_frame.h"
#include "app/shell/sdoc_document.h"
#include "document/doc.h"
#include "view/view.h"
#include "view/view_widget.h"

namespace pavrino::app {

SDoc* DrawingOf(CChildFrame* child) {
  auto* doc = child ? dynamic_cast<SDocDocument*>(&child->Document()) : nullptr;
  return doc ? &doc->Doc() : nullptr;
}

SView* ViewOf(CChildFrame* child) {
  SViewWidget* w = child ? child->DrawingView() : nullptr;
  return w ? &w->View() : nullptr;
}

// Goes through the view, so a window without one gives null even where DrawingOf finds a drawing.
SDoc* DocumentOf(CChildFrame* child) {
  SView* v = ViewOf(child);
  return v ? v->GetDocument() : nullptr;
}

bool HasLiveElement(const SDoc* doc) {
  if (!doc) return false;
  for (SElem* e : doc->m_elements)
    if (!e->m_erased) return true;
  return false;
}

bool IsLiveSelectedImage(SElem* e) { return e && e->IsBitmap() && !e->m_erased && e->IsSelected(); }

}  // namespace pavrino::app
