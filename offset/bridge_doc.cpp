/*
 * Turns a short line across outlines into a band that joins them or opens the ring between them.
 * Nearby texts and round shapes are first turned into paths, then the paths the line crosses once
 * are picked out and welded, subtracted or joined according to how they lie. Edits to the drawing
 * go through one Step, so that they undo together. New outlines are built before the old ones are
 * taken out, so a failed weld leaves the candidates in place and leads to the message.
 */
#include "offset/bridge_doc.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "document/doc_util.h"
#include "elements/shapes/path_form.h"
#include "geometry/scalcul.h"
#include "offset/double_chemin.h"
#include "offset/weld_doc.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "platform/message.h"
#include "platform/profile.h"

using docutil::BoundsOf;
using docutil::IsLive;

namespace {

// Short segments of converted ellipses and circles closer than this merge.
constexpr int kShapeMergeTolerance = 30;

// A weld or subtraction result starts on its leftmost point, so that the
// cut of the new outline begins where the old ones did.
void StartAtLeftmost(EPath* p) {
  // k counts from 0 and the move is given k + 1: a leftmost node at index 3 gives 4, while index 0
  // is already the start.
  const int k = p->FindLeftmostNode();
  if (k != 0) p->MoveStartToNode(k + 1);
}

// Gathers the changes of one operation under a single undo entry. While open is false the next
// record or addition starts the entry; later ones join it. The elements in added belong to the
// drawing, not to this struct.
struct Step {
  SDoc& doc;
  bool open = false;
  std::vector<SElem*> added;
  // Records the element and takes it out of the drawing, within the one
  // step; an element this step brought in simply goes again.
  void Replace(SElem* e) {
    // A shape converted earlier in the step may itself be a candidate. Its path was never in the
    // drawing before the step, so it is removed without an undo record; the original shape is
    // already recorded.
    if (std::find(added.begin(), added.end(), e) != added.end()) {
      added.erase(std::find(added.begin(), added.end(), e));
      doc.RemoveElement(e);
      return;
    }
    doc.SaveElementForUndo(e, true, IDS_UNDO_WELD, !open);
    open = true;
  }
  void Add(EPath* p) {
    p->Select(0);
    p->m_stepNumber = 0;
    p->RecalcBounds(1);
    doc.AddElement(p, !open);
    open = true;
    added.push_back(p);
  }
};

// Texts, ellipses and circles whose bounds meet the box become paths.
void ConvertShapesNear(SDoc& doc, DocView* view, CDC* dc, const CRect& box, Step& step) {
  std::vector<EPath*> made;
  // Replacements wait until the walk is over, so the elements being examined stay in the drawing
  // meanwhile.
  std::vector<SElem*> converted;
  const std::vector<SElem*> walk(doc.m_elements.begin(), doc.m_elements.end());
  for (SElem* e : walk) {
    if (!IsLive(e) || !SCalcul::RectsOverlap(BoundsOf(e, false), box)) continue;
    const std::size_t before = made.size();
    if (e->IsTextLine()) {
      if (SDoc::s_textOutlines) SDoc::s_textOutlines(e, view, dc, made);
    } else if (e->IsEllipse() || e->IsCircle()) {
      EPath* p = PathFormInStyle(e, e->IsEllipse() ? PathForm::curves : PathForm::flattened);
      if (p) {
        int tolerance = kShapeMergeTolerance;
        p->MergeShortSegments(&tolerance, 0, 1);
        p->ConvertToBeziers(0);
        p->m_closed = 1;
        made.push_back(p);
      }
    } else {
      continue;
    }
    // A shape that yielded no path is not listed, and so stays in the drawing unconverted.
    if (made.size() > before) converted.push_back(e);
  }
  for (SElem* e : converted) step.Replace(e);
  for (EPath* p : made) step.Add(p);
}

}  // namespace

void MakeStencilBridge(SDoc& doc, DocView* view, CDC* dc, int x1, int y1, int x2, int y2, int join) {
  CRect box(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
  // Gives a level or upright line a box with some area: (100, 50) to (300, 50) becomes 98 to 302
  // by 48 to 52.
  box.InflateRect(2, 2);
  CRect wide = box;
  wide.InflateRect(10000, 10000);
  Step step{doc, false, {}};
  auto repaint = [&](const CRect& r) { doc.InvalidateDocRect(view, r.left, r.top, r.right, r.bottom); };
  auto finish = [&] {
    doc.RecomputeSelectionKinds(doc.m_elements);
    if (step.open) doc.SetModified(TRUE);
  };

  // Must come before the search below, which looks at paths alone and so finds the converted
  // shapes too.
  ConvertShapesNear(doc, view, dc, box, step);

  // The paths the line crosses exactly once; the first and the last count.
  EPath* a = nullptr;
  // Overwritten by each further candidate: with three, a is the first, c the third, and the middle
  // one is left alone.
  EPath* c = nullptr;
  for (SElem* e : doc.m_elements) {
    if (!IsLive(e) || !e->IsPath() || !SCalcul::RectsOverlap(BoundsOf(e, false), box)) continue;
    auto* p = static_cast<EPath*>(e);
    DoubleChemin probe;
    // A line from the middle of an O to the outside crosses both contours once, so both qualify;
    // one running right across a contour crosses it twice and passes it over.
    if (probe.IntersectWith(p, x1, y1, x2, y2) != 1) continue;
    (a == nullptr ? a : c) = p;
  }
  const double width = static_cast<int>(GetProfileInt("Settings", "Bridge", 100));

  if (a != nullptr && c == nullptr) {
    EPath band(CPoint(x1, y1), CPoint(x2, y2), width);
    if (EPath* r = a->WeldPath(&band)) {
      StartAtLeftmost(r);
      step.Replace(a);
      step.Add(r);
      repaint(wide);
      finish();
      return;
    }
  } else if (a != nullptr) {
    EPath band(CPoint(x1, y1), CPoint(x2, y2), width);
    if (SCalcul::RectsOverlap(BoundsOf(a, false), BoundsOf(c, false))) {
      if (join) {
        // The two contours turn opposite ways and are joined where the line
        // crosses them: one outline with a slit along the line.
        DoubleChemin outer, inner;
        outer.LoadPath(a, 1.0, 0, 0, 0);
        inner.LoadPath(c, 1.0, 0, 0, 0);
        // Areas of the same sign mean the same turn, so 5000 and 2000 reverse the inner list,
        // while 5000 and -2000 leave it. This precedes the insertion of crossings, so they go into
        // the final vertex order.
        if ((pathops::FirstContourTwiceArea(*a) > 0) == (pathops::FirstContourTwiceArea(*c) > 0)) inner.ReverseVertices();
        const int na = outer.InsertSegmentCrossings(x1, y1, x2, y2);
        const int nc = inner.InsertSegmentCrossings(x1, y1, x2, y2);
        if (na == nc && na > 0) {
          DoubleChemin joined;
          outer.JoinAtFirstCrossings(joined, inner);
          auto* r = new EPath();
          // Copied while a is still in the drawing, since Replace may remove it outright.
          r->CopyFrom(a);
          joined.StoreToPath(r, 0);
          r->m_closed = 1;
          step.Replace(a);
          step.Replace(c);
          step.Add(r);
        }
        repaint(wide);
        finish();
        return;
      }
      EPath* outer = nullptr;
      EPath* inner = nullptr;
      if (a->ContainsPointByRay(c->m_points.front().x, c->m_points.front().y)) {
        outer = a;
        inner = c;
      } else if (c->ContainsPointByRay(a->m_points.front().x, a->m_points.front().y)) {
        outer = c;
        inner = a;
      }
      if (outer != nullptr) {
        // Welding the band to the inner outline first makes one cutter that reaches through the
        // ring. It is temporary and freed here; the subtraction's result goes to the drawing.
        std::unique_ptr<EPath> cutter(inner->WeldPath(&band));
        EPath* r = cutter ? outer->SubtractPath(cutter.get()) : nullptr;
        if (r) {
          StartAtLeftmost(r);
          step.Replace(a);
          step.Replace(c);
          step.Add(r);
        }
        repaint(box);
        finish();
        return;
      }
    }
    // Reached by paths lying apart, and by those whose bounds overlap though neither holds the
    // other's first point. The band goes onto a, then that shape onto c; a null from either weld
    // leads to the message.
    std::unique_ptr<EPath> first(a->WeldPath(&band));
    if (EPath* r = first ? c->WeldPath(first.get()) : nullptr) {
      StartAtLeftmost(r);
      step.Replace(a);
      step.Replace(c);
      step.Add(r);
      repaint(wide);
      finish();
      return;
    }
  }
  // Shapes converted above stay converted even now, so the document must still be marked as
  // modified.
  finish();
  AfxMessageBox(CString(kBridgeTwoPathsMessage), MB_OK);
  repaint(wide);
}

void InstallStencilBridge() {
  SDoc::s_bridgeCut = [](SDoc& doc, DocView* view, CDC* dc, int x1, int y1, int x2, int y2, int join) {
    MakeStencilBridge(doc, view, dc, x1, y1, x2, y2, join);
  };
}
