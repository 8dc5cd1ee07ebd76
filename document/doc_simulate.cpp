// The cut simulation of the selected elements and the marks of open path
// ends drawn over the elements.

#include <memory>
#include <vector>

#include "document/doc.h"
#include "document/doc_util.h"
#include "path/path.h"
#include "path/path_booleans.h"
#include "path/path_draw.h"
#include "path/path_open_ends.h"
#include "platform/gfx/dc.h"
#include "platform/gfx/ellipse_run.h"

using docutil::IsLive;

bool SDoc::SimulateCutting(DocView* view, CDC* dc, OperationProgress* progress, void (*wait)(int)) {
  if (!view || !dc) return true;
  const bool shown = progress && progress->Open(IDS_SIMULATION, 0, static_cast<int>(m_elements.size()) + 1);
  bool finished = true;
  // The list may not change while the animation lets the program answer.
  const std::vector<SElem*> walk(m_elements.begin(), m_elements.end());
  for (SElem* e : walk) {
    if (shown) progress->Step();
    if (IsLive(e) && e->IsSelected()) {
      if (e->IsPath()) {
        AnimateCut(*static_cast<EPath*>(e), view, dc, wait);
      } else if (e->IsTextLine()) {
        std::vector<EPath*> outlines;
        if (s_textOutlines) s_textOutlines(e, view, dc, outlines);
        for (EPath* p : outlines) {
          AnimateCut(*p, view, dc, wait);
          delete p;
        }
      }
      if (e->IsEllipse() || e->IsCircle()) {
        std::unique_ptr<EPath> polyline(e->CloneTransformed(1, 10));
        if (polyline) AnimateCut(*polyline, view, dc, wait);
      }
    }
    if (shown && progress->PollCancel()) {
      finished = false;
      break;
    }
  }
  if (shown) progress->Close();
  return finished;
}

void SDoc::DrawOpenPathEnds(DocView* view, CDC* dc) {
  if (!view || !dc) return;
  // The rings are gathered, then drawn in one call in the same order.
  thread_local std::vector<RECT> rings;
  rings.clear();
  auto ahead = docutil::Ahead(m_elements.begin(), m_elements.end(), 4);
  for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
    docutil::PrefetchAhead(ahead, m_elements.end());
    SElem* e = *it;
    if (!IsLive(e) || !e->IsSelected() || !e->IsOpenPath() || !e->IsPath()) continue;
    RECT two[2];
    const int count = OpenEndRings(*static_cast<EPath*>(e), view, two);
    rings.insert(rings.end(), two, two + count);
  }
  DrawEllipses(dc, rings.data(), rings.size());
}
