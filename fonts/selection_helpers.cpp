#include "fonts/selection_helpers.h"

#include <algorithm>

#include "document/doc.h"
#include "elements/shapes/ellipse.h"
#include "path/path.h"
#include "text/text_line.h"

namespace fonts {

namespace {

bool LiveSelected(SElem* e) { return !e->m_erased && e->IsSelected(); }

}  // namespace

CRect GetSelectedTextBounds(SDoc& doc, CRect& out) {
  out = CRect();
  bool any = false;
  for (SElem* e : doc.m_elements) {
    if (!LiveSelected(e) || !e->IsTextLine()) continue;
    ETextLine* t = e->GetTextLine();
    if (!t || t->GetCount() == 0) continue;
    CRect r = t->GetCharsBounds(0, FALSE, FALSE);
    r.NormalizeRect();
    if (!any)
      out = r;
    else
      out |= r;
    any = true;
  }
  return out;
}

bool HasMarkedTextOutline(SDoc& doc) {
  for (SElem* e : doc.m_elements)
    if (LiveSelected(e) && e->IsTextLine() && e->GetTextLine() && e->GetTextLine()->HasMarkedOutlines()) return true;
  return false;
}

void CollectTextOutlines(SDoc& doc, EPathArray& out) {
  for (SElem* e : doc.m_elements) {
    if (!LiveSelected(e) || !e->IsTextLine() || !e->GetTextLine()) continue;
    std::vector<EPath*> paths;
    e->GetTextLine()->PlaceCharOutlines(paths);
    for (EPath* p : paths) out.emplace_back(p);
  }
}

SElem* ConvertCircleToEllipse(SDoc& doc, SElem* element) {
  if (!element || !element->IsCircle()) return element;
  CRect b;
  element->GetBounds(&b, FALSE);
  EEllipse ellipse(b.left, b.top, b.right, b.bottom);
  ellipse.CopyStyleFrom(static_cast<EShape*>(element));
  element->m_erased = 1;
  SElem* clone = ellipse.Clone();
  clone->RecalcBounds(TRUE);
  doc.AddElement(clone, false);
  return clone;
}

void RemoveEmptyPaths(EPathArray& paths) {
  paths.erase(std::remove_if(paths.begin(), paths.end(),
                             [](const std::unique_ptr<EPath>& p) { return !p || p->m_kinds.empty(); }),
              paths.end());
}

bool CopyFirstSelectedPath(SDoc& doc, SElem* destination) {
  if (!destination) return false;
  for (SElem* e : doc.m_elements)
    if (LiveSelected(e) && e->IsPath()) {
      destination->CopyFrom(e);
      return true;
    }
  return false;
}

bool IsSinglePictureSelected(SDoc& doc) {
  int selected = 0, pictures = 0;
  for (SElem* e : doc.m_elements) {
    if (!LiveSelected(e)) continue;
    ++selected;
    if (e->IsPicture()) ++pictures;
  }
  return selected == 1 && pictures == 1;
}

void HideAllElements(SDoc& doc) {
  for (SElem* e : doc.m_elements) e->m_erased = 1;
}

}  // namespace fonts
