/*
 * Builds offset contours of paths and clears pockets by repeating the inward offset. EngravePocket
 * takes an outline from its work list, offsets it with ContourElement and cuts the exclusions out
 * with SubtractExclusions. A clone of each remaining piece goes to the document, while the piece
 * itself returns to the work list for the next round. Setting m_erased on a path marks it as
 * replaced by what was made from it.
 */
#include "fonts/element_contour.h"

#include <algorithm>
#include <cmath>

#include "document/doc.h"
#include "offset/contour.h"
#include "path/path.h"

namespace fonts {

namespace {

int ContourCount(const EPath& p) {
  return static_cast<int>(std::count(p.m_kinds.begin(), p.m_kinds.end(), static_cast<int>(kNodeMove)));
}

std::unique_ptr<EPath> CopyOf(EPath& p) {
  auto c = std::make_unique<EPath>();
  c->CopyFrom(&p);
  c->m_erased = 0;
  return c;
}

}  // namespace

void ContourElement(SDoc& /*doc*/, int mode, double distance, int outside, int inside, int trimCorners,
                    SElem* element, EPathArray& result) {
  if (element && element->IsPath() && !element->m_erased) {
    auto* path = static_cast<EPath*>(element);
    ContourOptions options;
    options.mode = mode;
    // Only exactly 1 turns trimming on, whereas any nonzero outside or inside counts as set.
    options.trimCorners = trimCorners == 1;
    BuildPathContours(*path, distance, outside != 0, inside != 0, options, result);
  }
  for (auto& p : result) {
    p->RecalcBounds(1);
    p->Select(FALSE);
    p->m_pathOperation = kContourWorkMark;
  }
}

int ContourListPaths(SDoc& doc, SElemList& list, double distance) {
  EPathArray work;
  for (SElem* e : list) {
    if (e->m_erased || !e->IsPath()) continue;
    // ContourElement passes over erased paths, so it works on live copies of the originals erased
    // here. Adding waits for the second loop, so new contours are not taken as sources.
    work.push_back(CopyOf(*static_cast<EPath*>(e)));
    e->m_erased = 1;
  }
  int added = 0;
  for (auto& w : work) {
    EPathArray contours;
    const bool outer = w->m_orientation == 1;
    ContourElement(doc, 0, distance, outer ? 1 : 0, outer ? 0 : 1, 1, w.get(), contours);
    for (auto& c : contours) {
      c->Select(TRUE);
      doc.AddElement(c.release(), false);
      ++added;
    }
  }
  return added;
}

// Recursive: the first exclusion that yields a difference ends the loop for P, and the difference
// goes on against the rest of X. X is shared by all levels, so removals show everywhere.
void SubtractExclusions(EPathArray& X, EPath* P, EPathArray& R, int first) {
  for (int k = std::max(first, 0); k < static_cast<int>(X.size()); ++k) {
    EPath* x = X[static_cast<std::size_t>(k)].get();
    x->m_pathMark = -999;
    std::unique_ptr<EPath> D(P->SubtractPath(x));
    x->m_pathMark = 1;
    if (!D) continue;
    D->m_engravePasses = 0;
    if (ContourCount(*D) > 1) {
      EPathList pieces;
      D->SplitContours(pieces);
      D.reset();
      X.erase(X.begin() + k);
      for (EPath* piece : pieces) {
        std::unique_ptr<EPath> owned(piece);
        P->m_erased = 1;
        owned->m_engravePasses = 0;
        // The erase moved the next exclusion into slot k, so the pieces go on from k.
        SubtractExclusions(X, owned.get(), R, k);
      }
      break;  // P is replaced by its pieces
    }
    P->m_erased = 1;
    const bool apart = D->m_pathMark == 12345;
    if (!apart) {
      X.erase(X.begin() + k);
      // Balances the k + 1 below: with k = 2 erased, the recursion starts at 2, where the next
      // exclusion now sits; an exclusion that is kept is passed over by starting at 3.
      --k;
    }
    D->m_engravePasses = kOwnedPiece;
    SubtractExclusions(X, D.get(), R, k + 1);
    break;  // the difference carries on for P
  }
  // Only a path not replaced by a difference is a result. It is copied because the caller still
  // owns P.
  if (!P->m_erased) R.push_back(CopyOf(*P));
}

void EngravePocket(SDoc& doc, PocketProgress* progress, EPathArray& work, EPathArray& exclusions, double step,
                   SEngraveDepth depth, COLORREF colour) {
  CRect B;
  for (std::size_t i = 0; i < work.size(); ++i) {
    CRect r;
    work[i]->GetBounds(&r, FALSE);
    r.NormalizeRect();
    if (i == 0)
      B = r;
    else
      B |= r;
  }
  if (step == 0 || work.empty()) return;
  const double m = std::min(B.Width(), B.Height());
  // Each round takes step off both sides, so a 1000 wide pocket at step 20 is estimated at 25
  // rounds, with a minimum of 10.
  if (progress) progress->Begin(static_cast<int>(std::max(10.0, m / (2 * step))));
  std::size_t i = 0;
  while (!work.empty() && i < work.size()) {
    EPathArray C;
    ContourElement(doc, 0, step, 0, 1, 1, work[i].get(), C);
    if (progress && !progress->Step()) break;
    if (C.empty()) {
      // An outline too small for another contour stays in the list and is stepped over. After a
      // success i stays put, because the erase brings the next outline into its slot and new
      // pieces join at the end.
      if (i + 1 < work.size()) {
        ++i;
        continue;
      }
      break;
    }
    work.erase(work.begin() + static_cast<std::ptrdiff_t>(i));
    for (auto& K : C) {
      EPathArray pieces;
      SubtractExclusions(exclusions, K.get(), pieces, 0);
      for (auto& piece : pieces) {
        piece->m_erased = 0;
        piece->SetEngraveDepth(depth);
        piece->SetPenColor(colour, 0);
        SElem* clone = piece->Clone();
        clone->Select(FALSE);
        doc.AddElement(clone, false);
        work.push_back(std::move(piece));
      }
      // Runs backwards so that an erase does not shift the indexes still to be visited.
      for (std::size_t x = exclusions.size(); x-- > 0;)
        if (exclusions[x]->m_erased) exclusions.erase(exclusions.begin() + static_cast<std::ptrdiff_t>(x));
    }
  }
  if (progress) progress->End();
}

}  // namespace fonts
