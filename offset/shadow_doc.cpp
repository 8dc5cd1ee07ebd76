/*
 * Casts a shadow from the selected elements, and clips, welds or extends the outline lists of the
 * shadow tool. ShadowSelection works on clones: it gathers sources, asks the prompt, cuts pieces,
 * joins their ends, and only then touches the document. The list passes take raw EPath pointers
 * and rebuild a list step by step: results go into a fresh list, the old list is deleted, and the
 * two are swapped. A null boolean result means that the operand carries on as a clone. Progress
 * steps double as the points where a cancel is noticed.
 */
#include "offset/shadow_doc.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "elements/shapes/path_form.h"
#include "geometry/scalcul.h"
#include "offset/booleans.h"
#include "path/path.h"

namespace {

// The lists hold raw owning pointers, so clearing one without deleting its paths is right only
// after those paths have passed to another owner.
void DeleteAll(EPathList& list) {
  for (EPath* p : list) delete p;
  list.clear();
}

EPath* ClonePath(EPath* p) { return static_cast<EPath*>(p->Clone()); }

int ContourCount(const EPath& p) {
  // Each contour starts with one move node, so counting the moves counts the contours.
  return static_cast<int>(std::count(p.m_kinds.begin(), p.m_kinds.end(), kNodeMove));
}

// The pieces of a boolean result: the result itself when it has one
// contour, otherwise one path per contour (the result is then deleted).
void AppendPieces(EPath* result, EPathList& out) {
  // Null is accepted so that a boolean call can be passed straight in, as ClipShadowPieces does
  // with IntersectPath. Ownership of a non-null result passes to this function: it ends up either
  // in the list or deleted.
  if (result == nullptr) return;
  if (ContourCount(*result) <= 1) {
    out.push_back(result);
    return;
  }
  result->SplitContours(out);
  delete result;
}

// A cheap test made before a subtraction: when the bounds are apart, the caller skips the boolean
// and keeps the path as it is.
bool BoundsOverlap(EPath* a, EPath* b) {
  CRect ra, rb;
  a->GetBounds(&ra, 0);
  b->GetBounds(&rb, 0);
  return SCalcul::RectsOverlap(ra, rb) != 0;
}

// Ties the progress display to a scope: opened by the constructor, closed by the destructor on
// every way out, including early returns. When no progress is given or it fails to open, p_ is
// null, the calls do nothing and no cancel is ever reported.
class ProgressSteps {
 public:
  ProgressSteps(OperationProgress* p, unsigned caption, int range)
      : p_(p && p->Open(caption, 0, range) ? p : nullptr) {
    if (p_) p_->SetPos(0);
  }
  ~ProgressSteps() {
    if (p_) p_->Close();
  }
  // One step; true when the user cancelled.
  bool StepCancelled() {
    if (!p_) return false;
    p_->Step();
    return p_->PollCancel();
  }
  bool Cancelled() { return p_ && p_->PollCancel(); }

 private:
  OperationProgress* p_;
};

// One source of the selection's shadow: a path, and whether it takes the
// inside form whatever the prompt says (the holes of a letter).
struct Source {
  std::unique_ptr<EPath> path;
  int forcedInside;  // -1: the prompt's choice
};

void CollectSources(SDoc& doc, CDC* dc, std::vector<std::vector<Source>>& sources) {
  // Work on clones so that nothing of the drawing changes; a selected group
  // gives its leaf children.
  SElemList work;
  for (SElem* e : doc.m_elements) {
    if (e->m_erased || !e->IsSelected()) continue;
    // Without the collectLeafCopies hook, a group falls through to the plain clone below.
    if (e->IsPicture() && SDoc::s_groupOps.collectLeafCopies) {
      SElemList leaves;
      SDoc::s_groupOps.collectLeafCopies(e, leaves);
      for (SElem* c : leaves) {
        c->Select(1);
        work.push_back(c);
      }
    } else if (SElem* c = e->Clone()) {
      work.push_back(c);
    }
  }
  for (SElem* e : work) {
    if (e->m_erased) continue;
    std::vector<Source> group;
    if (e->IsPath()) {
      // Cloned a second time because the whole work list is deleted at the end, while the sources
      // must outlive it.
      group.push_back({std::unique_ptr<EPath>(ClonePath(static_cast<EPath*>(e))), -1});
    } else if (e->IsEllipse() || e->IsCircle()) {
      if (EPath* p = PathFormInStyle(e, PathForm::curves)) {
        p->m_closed = 1;
        p->RecalcBounds(1);
        group.push_back({std::unique_ptr<EPath>(p), -1});
      }
    } else if (e->IsTextLine()) {
      // The glyph outlines: outer contours cast outside, counters inside.
      std::vector<EPath*> glyphs;
      e->AppendWeldOutlines(dc, glyphs);
      for (std::size_t i = 0; i < glyphs.size(); ++i) {
        // The value is 0 or 1, not -1, so the prompt's inside choice has no effect on text. For a
        // letter with one counter, the outer contour gets 0 and the counter 1. A single outline
        // skips the test and counts as outer.
        const int hole = glyphs.size() > 1 && !glyphs[i]->IsOuterContour(glyphs, static_cast<int>(i)) ? 1 : 0;
        group.push_back({nullptr, hole});
      }
      for (std::size_t i = 0; i < glyphs.size(); ++i) group[i].path.reset(glyphs[i]);
    }
    // Elements of other kinds leave the group empty and are dropped here, so the progress range
    // counts only elements that gave a source.
    if (!group.empty()) sources.push_back(std::move(group));
  }
  SDoc::DeleteListObjects(work);
}

}  // namespace

int BuildShadowPieces(EPath& path, int dx, int dy, EPathList& output, int inside) {
  if (!path.m_closed) return 0;
  return path.ShadowPieces(nullptr, dx, dy, output, inside ? 1 : 0);
}

int ShadowSelection(SDoc& doc, DocView* view, CDC* dc, ShadowPrompt& prompt, OperationProgress* progress) {
  std::vector<std::vector<Source>> sources;
  CollectSources(doc, dc, sources);
  if (sources.empty()) return 0;
  CPoint offset;
  COLORREF colour = 255;
  int inside = 0;
  if (!prompt.Ask(offset, colour, inside)) return 0;

  EPathList pieces;
  bool cancelled = false;
  {
    // The inner scope closes the progress before the document is edited. The range is one step per
    // source element; the contours within an element only poll for a cancel.
    ProgressSteps steps(progress, IDS_PROGRESS_WORKING, static_cast<int>(sources.size()));
    for (auto& group : sources) {
      if (steps.StepCancelled()) {
        cancelled = true;
        break;
      }
      for (Source& s : group) {
        if (steps.Cancelled()) {
          cancelled = true;
          break;
        }
        BuildShadowPieces(*s.path, offset.x, offset.y, pieces, s.forcedInside >= 0 ? s.forcedInside : inside);
      }
      if (cancelled) break;
    }
  }
  // The document has not been modified yet, so freeing the pieces is all that a cancel has to
  // undo.
  if (cancelled) {
    DeleteAll(pieces);
    return 0;
  }
  // Pieces are cut runs of the outline and its moved copy: their ends are
  // joined among themselves, away from the drawing's own open paths.
  for (auto it = pieces.begin(); it != pieces.end();) {
    // Erasing from the list invalidates the iterator, so the loop goes on from the one erase
    // returns. Polylines are simplified before the count, since that can leave fewer than two
    // points.
    EPath* p = *it;
    if (p->IsPolyline()) p->RemoveShortSteps(5);
    if (p->m_points.size() < 2) {
      delete p;
      it = pieces.erase(it);
    } else {
      ++it;
    }
  }
  JoinOpenEnds(pieces, 50);
  if (pieces.empty()) return 0;

  // The undo step is saved while the sources are still selected; the next line clears the
  // selection.
  doc.SaveSelectionForUndo(false, IDS_UNDO_SHADOW, true);
  for (SElem* e : doc.m_elements) e->Select(FALSE);
  int added = 0;
  CRect covered;
  for (EPath* p : pieces) {
    p->RecalcBounds(1);
    p->Select(1);
    p->SetPenColor(colour, 0);
    CRect b;
    p->GetBounds(&b, 1);
    // The first piece sets the rectangle instead of being merged into it, so the initial value
    // never widens the repaint. Pieces spanning x 10 to 20 and 40 to 50 give 10 to 50.
    covered = added == 0 ? b : CRect(std::min(covered.left, b.left), std::min(covered.top, b.top),
                                     std::max(covered.right, b.right), std::max(covered.bottom, b.bottom));
    doc.AddElement(p, false);
    ++added;
  }
  // The document now holds these pointers, so the list is emptied without deleting them.
  pieces.clear();
  doc.RecomputeSelectionKinds(doc.m_elements);
  doc.SetModified(TRUE);
  doc.InvalidateDocRect(view, covered.left, covered.top, covered.right, covered.bottom);
  doc.InvalidateSelectionArea(view);
  return added;
}

int ClipShadowPieces(DocView* /*view*/, EPathList& a, EPathList& b, EPathList& c, EPathList& d,
                     OperationProgress* progress) {
  // A copy of the shadow outlines before any cutting. The loop below removes the source outlines
  // from c, so what shows through the source holes has to be computed from this copy.
  EPathList c0;
  for (EPath* w : c) c0.push_back(ClonePath(w));
  ProgressSteps steps(progress, IDS_PROGRESS_WORKING, static_cast<int>(a.size() + b.size() + c.size()));
  auto cancel = [&]() {
    DeleteAll(c0);
    return 0;
  };
  // The shadow outlines minus each source outline, then minus the shadow
  // holes.
  for (EPath* x : a) {
    if (steps.StepCancelled()) return cancel();
    EPathList next;
    for (EPath* w : c) {
      EPath* r = w->SubtractPath(x);
      // Both branches put a new path in next, so the whole of c can be deleted afterwards without
      // leaving a dangling pointer.
      r ? AppendPieces(r, next) : next.push_back(ClonePath(w));
    }
    DeleteAll(c);
    c.swap(next);
    for (EPath* z : d) {
      EPathList after;
      for (EPath* w : c) {
        EPath* r = BoundsOverlap(w, z) ? w->SubtractPath(z) : nullptr;
        r ? AppendPieces(r, after) : after.push_back(ClonePath(w));
      }
      DeleteAll(c);
      c.swap(after);
    }
  }
  EPathList kept;
  if (!d.empty()) {
    // What of the shadow shows through the source holes.
    EPathList t;
    for (EPath* x : c0) {
      if (steps.StepCancelled()) {
        DeleteAll(t);
        return cancel();
      }
      for (EPath* y : b) AppendPieces(x->IntersectPath(y), t);
    }
    // One mark per path of b, in list order: 1 for a piece of shadow to keep, 0 for a source hole
    // still untouched. With no shadow in any hole, three holes start as 0, 0, 0; if a shadow hole
    // then cuts the second into two pieces, the marks become 0, 1, 1, 0.
    std::vector<char> marks;
    if (t.empty()) {
      marks.assign(b.size(), 0);
    } else {
      DeleteAll(b);
      EPath scratch;
      // If the weld fails or yields nothing, the unwelded intersections themselves move into b;
      // otherwise they are deleted.
      if (!scratch.WeldForPerspective(nullptr, t, b) || b.empty()) {
        DeleteAll(b);
        b.splice(b.end(), t);
      } else {
        DeleteAll(t);
      }
      marks.assign(b.size(), 1);
    }
    for (EPath* z : d) {
      if (steps.StepCancelled()) return cancel();
      EPathList produced;
      std::vector<char> producedMarks;
      std::size_t i = 0;
      for (auto it = b.begin(); it != b.end(); ++it, ++i) {
        EPath* w = *it;
        EPath* r = BoundsOverlap(w, z) ? w->SubtractPath(z) : nullptr;
        if (r == nullptr) {
          produced.push_back(ClonePath(w));
          producedMarks.push_back(marks[i]);
        } else {
          const std::size_t before = produced.size();
          AppendPieces(r, produced);
          // A split result adds several paths, so as many marks are added as the list grew, which
          // keeps the two in step.
          producedMarks.insert(producedMarks.end(), produced.size() - before, 1);
        }
      }
      if (!produced.empty()) {
        DeleteAll(b);
        b.swap(produced);
        marks.swap(producedMarks);
      }
    }
    std::size_t i = 0;
    for (EPath* w : b) {
      if (marks[i++])
        kept.push_back(w);
      else
        delete w;
    }
    // Each path of b has been moved to kept or deleted, so the caller gets b back empty. When
    // there are no shadow holes this block is skipped and b is left alone.
    b.clear();
  }
  // A shadow hole stays when its first point lies outside the source
  // outlines (inside an even number of them).
  EPathList keptHoles;
  for (EPath* z : d) {
    if (SDoc::HasEvenConnectionCount(a, z, true))
      keptHoles.push_back(z);
    else
      delete z;
  }
  d.clear();
  d.splice(d.end(), kept);
  d.splice(d.end(), keptHoles);
  DeleteAll(c0);
  return 1;
}

int WeldShadowPieces(DocView* /*view*/, EPathList& a, EPathList& b, EPathList& c, EPathList& d,
                     OperationProgress* progress) {
  EPathList w1, w2;
  // Splicing moves the shadow lists out, leaving c and d empty to receive the weld; the source
  // lists are only cloned.
  w1.splice(w1.end(), c);
  for (EPath* x : a) w1.push_back(ClonePath(x));
  w2.splice(w2.end(), d);
  for (EPath* x : b) w2.push_back(ClonePath(x));
  EPath scratch;
  const int done = scratch.WeldElementList(progress, w1, w2, c, d);
  DeleteAll(w1);
  DeleteAll(w2);
  // The former contents of c and d went into the weld inputs and are deleted by now, so after a
  // failure both lists come back empty.
  if (!done) {
    DeleteAll(c);
    DeleteAll(d);
  }
  return done ? 1 : 0;
}

EPath* ImageBoundsOutline(const CRect& bounds, CSize pixels) {
  CRect r = bounds;
  r.NormalizeRect();
  const int left = r.left, right = r.right;
  // Document y grows upwards, so the smaller value is the bottom, whichever way round the
  // rectangle was given.
  const int bottom = std::min(bounds.top, bounds.bottom), top = std::max(bounds.top, bounds.bottom);
  const int width = right - left, height = top - bottom;
  // A step under one unit would never get round the side.
  const int hs = pixels.cx > 0 ? std::max(1, width / pixels.cx) : std::max(1, width);
  const int vs = pixels.cy > 0 ? std::max(1, height / pixels.cy) : std::max(1, height);
  auto* p = new EPath();
  auto add = [p](int x, int y) {
    // Skipping a repeated point keeps zero-length segments out when the bounds have no width or no
    // height.
    if (!p->m_points.empty() && p->m_points.back() == CPoint(x, y)) return;
    p->m_kinds.push_back(p->m_points.empty() ? kNodeMove : kNodeLine);
    p->m_points.emplace_back(x, y);
  };
  add(left, bottom);
  for (int x = left + hs; x < right; x += hs) add(x, bottom);
  add(right, bottom);
  for (int y = bottom + vs; y < top; y += vs) add(right, y);
  add(right, top);
  // Each side is stepped from its own starting corner, so the remainder falls at its far end. With
  // a width of 10 and 3 pixels the step is 3: the bottom runs 0, 3, 6, 9, 10 and the top 10, 7, 4,
  // 1, 0.
  for (int x = right - hs; x > left; x -= hs) add(x, top);
  add(left, top);
  for (int y = top - vs; y > bottom; y -= vs) add(left, y);
  add(left, bottom);
  p->m_closed = 1;
  p->RecalcBounds(0);  // every step kept, however short
  return p;
}

int BuildBlockShadow(DocView* /*view*/, CDC* dc, SElemList& sources, EPathList& shadows, OperationProgress* progress,
                     const ImagePixelSize& imagePixels) {
  // Paths only: their weld joins the shadows.
  bool allPaths = !sources.empty();
  for (SElem* e : sources) allPaths = allPaths && e->IsPath();
  if (allPaths) {
    EPathList input, welded;
    for (SElem* e : sources) input.push_back(ClonePath(static_cast<EPath*>(e)));
    EPath scratch;
    // A failed weld is not final: the partial result is dropped and the paths go through the
    // general route below.
    if (scratch.WeldForPerspective(nullptr, input, welded)) {
      DeleteAll(input);
      shadows.splice(shadows.end(), welded);
      return 1;
    }
    DeleteAll(input);
    DeleteAll(welded);
  }
  // Every source as closed outlines.
  EPathList outlines;
  for (SElem* e : sources) {
    if (e->m_erased) continue;
    if (e->IsTextLine()) {
      std::vector<EPath*> glyphs;
      e->AppendWeldOutlines(dc, glyphs);
      for (EPath* g : glyphs) {
        g->m_closed = 1;
        outlines.push_back(g);
      }
    } else if (e->IsPath()) {
      outlines.push_back(ClonePath(static_cast<EPath*>(e)));
    } else if (e->IsEllipse() || e->IsCircle()) {
      if (EPath* p = PathFormInStyle(e, PathForm::curves)) {
        p->m_closed = 1;
        p->RecalcBounds(1);
        outlines.push_back(p);
      }
    } else if (e->IsBitmap()) {
      CRect b;
      e->GetBounds(&b, 0);
      // An empty callback gives a zero pixel size, which makes each side a single step.
      outlines.push_back(ImageBoundsOutline(b, imagePixels ? imagePixels(*e) : CSize(0, 0)));
    }
  }
  ProgressSteps steps(progress, IDS_PROGRESS_BLOCK_SHADOW, static_cast<int>(outlines.size()));
  EPathList before;
  for (EPath* y : shadows) before.push_back(ClonePath(y));
  // Every failure after this point must return through here: it frees the working lists and puts
  // the saved copies back into the shadows.
  auto giveBack = [&](EPathList& working) {
    DeleteAll(working);
    DeleteAll(outlines);
    DeleteAll(shadows);
    shadows.swap(before);
    return 0;
  };
  // The shadows welded together first.
  EPathList united;
  {
    EPathList input;
    for (EPath* y : shadows) input.push_back(ClonePath(y));
    EPath scratch;
    const int done = scratch.WeldForPerspective(nullptr, input, united);
    DeleteAll(input);
    if (!done) return giveBack(united);
  }
  // A weld that succeeds but returns nothing leaves the shadows as they were.
  if (!united.empty()) {
    DeleteAll(shadows);
    shadows.swap(united);
  }
  // Then each with every outline.
  for (EPath* x : outlines) {
    EPathList next;
    if (steps.StepCancelled()) return giveBack(next);
    for (EPath* y : shadows) {
      EPath* r = y->WeldPath(x);
      // An outline enters the result only through a weld with a shadow; where the weld gives null,
      // that shadow goes on unchanged.
      r ? AppendPieces(r, next) : next.push_back(ClonePath(y));
    }
    DeleteAll(shadows);
    shadows.swap(next);
  }
  DeleteAll(outlines);
  DeleteAll(before);
  return 1;
}
