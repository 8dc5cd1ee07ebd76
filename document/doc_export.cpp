// What the export commands and the open-path walk ask of the document.

#include <algorithm>

#include "document/doc.h"
#include "document/doc_util.h"

std::function<bool(SElem*, std::vector<SElem*>&)> SDoc::s_exportParts;

void SDoc::SaveListForExport(int level, int selectionOnly) {
  if (m_elements.empty()) return;
  m_savedList.splice(m_savedList.end(), m_elements);
  for (SElem* e : m_savedList) {
    if (e->m_erased || (selectionOnly == 1 && !e->IsSelected())) continue;
    std::vector<SElem*> parts;
    if (level != 100 && s_exportParts && s_exportParts(e, parts)) {
      for (SElem* part : parts)
        if (part && !part->m_erased) m_elements.push_back(part);
      continue;
    }
    m_elements.push_back(e);
  }
}

void SDoc::RestoreSavedList() {
  if (m_savedList.empty()) return;
  m_elements.clear();  // the parts belong to their containers
  m_elements.splice(m_elements.end(), m_savedList);
}

BOOL SDoc::SaveCopyTo(const CString& path) { return SaveTo(path); }

void SDoc::RefreshStoredBounds() {
  // The size labels of a print with measures write the stored bounds.
  for (SElem* e : m_elements) {
    if (e->IsTextLine())
      e->RecalcBounds(1);
    else
      e->m_secondRect = docutil::BoundsOf(e, false);
  }
}

bool SDoc::FindNextOpenPath(DocView* view, CPoint& point, CPoint* lastPoint, bool restart, int* counter) {
  std::vector<SElem*> open;
  for (SElem* e : m_elements)
    if (!e->m_erased && e->IsPath() && e->IsOpenPath()) open.push_back(e);
  if (open.empty()) return false;
  const int from = counter ? std::max(0, *counter) : 0;
  for (int i = from; i < static_cast<int>(open.size()); ++i) {
    const CPoint first = open[static_cast<std::size_t>(i)]->GetStartPoint();
    if (!restart && lastPoint && first == *lastPoint) continue;
    DeselectAll(view);
    open[static_cast<std::size_t>(i)]->Select(TRUE);
    AddSelectionKind(open[static_cast<std::size_t>(i)]);
    point = first;
    if (lastPoint) *lastPoint = first;
    if (counter) *counter = i + 1;
    return true;
  }
  // Every open path was shown: the last one's start again, from the top next time.
  point = open.back()->GetStartPoint();
  if (counter) *counter = 0;
  return true;
}
