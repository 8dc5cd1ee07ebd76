#include "offset/weld_doc.h"

#include <algorithm>
#include <utility>
#include <vector>
#include <climits>
#include <cmath>
#include <map>
#include <memory>
#include <set>

#include "elements/shapes/path_form.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_contours.h"
#include "path/path_inside_test.h"

namespace {

void DeleteAll(EPathList& list) {
  for (EPath* p : list) delete p;
  list.clear();
}

// The progress window handed on to a weld, remembering whether Cancel was
// heard: a weld that stops for it and one that fails give the same answer.
class CancelWatch : public OperationProgress {
 public:
  explicit CancelWatch(OperationProgress* progress) : progress_(progress) {}
  bool Open(unsigned captionId, int lower, int upper) override { return progress_->Open(captionId, lower, upper); }
  void SetPos(int pos) override { progress_->SetPos(pos); }
  void Step() override { progress_->Step(); }
  bool PollCancel() override {
    const bool now = progress_->PollCancel();
    asked_ = asked_ || now;
    return now;
  }
  void Close() override { progress_->Close(); }
  bool Asked() const { return asked_; }

 private:
  OperationProgress* progress_;
  bool asked_ = false;
};

CRect BoundsOf(SElem* e) {
  CRect r;
  e->GetBounds(&r, 0);
  return r;
}

// One closed path as outer contours and holes: a path of several contours
// is split, and each contour nested in an odd number of the others is a hole.
void ClosedPathOutlines(EPath* path, EPathList& outer, EPathList& holes) {
  int moves = 0;
  for (int k : path->m_kinds)
    if (k == kNodeMove) ++moves;
  if (moves <= 1) {
    auto* c = static_cast<EPath*>(path->Clone());
    c->SetDirection(1);
    outer.push_back(c);
    return;
  }
  EPathList parts;
  path->SplitContours(parts);
  std::vector<EPath*> all(parts.begin(), parts.end());
  for (int i = 0; i < static_cast<int>(all.size()); ++i) {
    if (IsOddlyNested(all, all[i], i)) {
      all[i]->SetDirection(0);
      holes.push_back(all[i]);
    } else {
      all[i]->SetDirection(1);
      outer.push_back(all[i]);
    }
  }
}

// A path of one closed contour turning as a hole does, filled white: a
// counter of a letter turned into paths (its outline is another path).
bool IsLooseCounter(EPath* path) {
  if (!path->m_closed || path->m_orientation != 0 || path->GetBrushColor() != RGB(255, 255, 255)) return false;
  return std::count(path->m_kinds.begin(), path->m_kinds.end(), kNodeMove) <= 1;
}

// The outline path of a circle or an ellipse, turning clockwise.
EPath* ShapeOutline(SElem* e) {
  PathForm form = PathForm::curves;
  if (e->IsCircle()) {
    CRect r = BoundsOf(e);
    if (std::abs(ElemTop(r) - ElemBottom(r)) <= 5000) form = PathForm::flattened;
  }
  EPath* p = PathFormInStyle(e, form);
  if (p == nullptr) return nullptr;
  p->RecalcBounds(1);
  if (p->m_orientation == 0) p->Reverse();
  return p;
}

// The outer outlines that lie in holes of the group, taken out of `outer`
// by depth (how many of the holes hold them); those in no hole stay.
std::map<int, EPathList> OuterOutlinesInHoles(EPathList& outer, const EPathList& holes) {
  std::map<int, EPathList> byDepth;
  if (holes.empty()) return byDepth;
  for (auto it = outer.begin(); it != outer.end();) {
    int depth = 0;
    for (EPath* h : holes) depth += OutlineHolds(h, *it) ? 1 : 0;
    if (depth == 0) {
      ++it;
      continue;
    }
    byDepth[depth].push_back(*it);
    it = outer.erase(it);
  }
  return byDepth;
}

// Deletes the results the keep rule would not let into the drawing.
void DropWhatTheKeepRuleDrops(EPathList& results) {
  for (auto it = results.begin(); it != results.end();) {
    if (PassesWeldKeepRule(*it)) {
      ++it;
    } else {
      delete *it;
      it = results.erase(it);
    }
  }
}

// The hole results of a weld become inner contours of the welded outline
// they lie in (the smallest one whose bounds hold theirs and whose inside
// holds their first point), so that counters are cut with their outline and
// show what lies under them. A hole no outline holds stays on its own in the
// list.
void PutHolesInTheirOutlines(EPathList& welded, EPathList& holes) {
  auto area = [](const CRect& r) {
    return static_cast<double>(std::abs(r.right - r.left)) * std::abs(ElemTop(r) - ElemBottom(r));
  };
  // The last contour ends where it starts.
  auto endAtStart = [](EPath* p) {
    std::size_t start = 0, at = 0;
    for (int kind : p->m_kinds) {
      if (kind == kNodeMove) start = at;
      at += static_cast<std::size_t>(NodePointCount(kind));
    }
    if (start < p->m_points.size() && p->m_points.back() != p->m_points[start]) {
      p->m_kinds.push_back(kNodeLine);
      p->m_points.push_back(p->m_points[start]);
    }
  };
  // Each hole is placed against the outlines as the weld made them, and
  // joins them after: holes of a weld never lie in one another, so this is
  // where it would land anyway, and an outline holding a thousand holes is
  // not walked again and measured again for each of them.
  std::vector<std::pair<EPath*, EPath*>> placed;  // hole, its outline
  // What the holes ask of an outline, worked out once for all of them: the
  // inside test and which way it turns.
  struct Ready {
    explicit Ready(EPath& outline) : inside(outline), turn(pathops::FirstContourTwiceArea(outline) > 0) {}
    PathInsideTest inside;
    bool turn;
  };
  std::map<EPath*, std::unique_ptr<Ready>> ready;
  auto readied = [&ready](EPath* outline) -> const Ready& {
    std::unique_ptr<Ready>& r = ready[outline];
    if (!r) r = std::make_unique<Ready>(*outline);
    return *r;
  };
  for (auto it = holes.begin(); it != holes.end();) {
    EPath* hole = *it;
    if (hole->m_points.empty() || hole->m_kinds.empty() || hole->m_kinds.front() != kNodeMove) {
      ++it;
      continue;
    }
    const CRect h = BoundsOf(hole);
    const CPoint probe = hole->m_points.front();
    EPath* best = nullptr;
    double bestArea = 0;
    for (EPath* w : welded) {
      const CRect o = BoundsOf(w);
      if (!SCalcul::RectInsideRect(h.left, ElemBottom(h), h.right, ElemTop(h), o.left, ElemBottom(o), o.right,
                                   ElemTop(o)))
        continue;
      if (best != nullptr && area(o) >= bestArea) continue;
      if (!readied(w).inside.Contains(probe.x, probe.y)) continue;
      best = w;
      bestArea = area(o);
    }
    if (best == nullptr) {
      ++it;
      continue;
    }
    // The inner contour turns against its outline.
    if ((pathops::FirstContourTwiceArea(*hole) > 0) == readied(best).turn) hole->Reverse();
    placed.emplace_back(hole, best);
    it = holes.erase(it);
  }
  std::vector<EPath*> grown;
  for (auto& [hole, best] : placed) {
    if (std::find(grown.begin(), grown.end(), best) == grown.end()) {
      endAtStart(best);
      grown.push_back(best);
    }
    endAtStart(hole);
    best->m_kinds.insert(best->m_kinds.end(), hole->m_kinds.begin(), hole->m_kinds.end());
    best->m_points.insert(best->m_points.end(), hole->m_points.begin(), hole->m_points.end());
    delete hole;
  }
  for (EPath* best : grown) {
    best->m_contourCount = static_cast<int>(std::count(best->m_kinds.begin(), best->m_kinds.end(), kNodeMove));
    best->RecalcBounds(1);
  }
}

}  // namespace

bool OutlineHolds(EPath* outer, EPath* inner) {
  if (inner->m_points.empty()) return false;
  const CRect o = BoundsOf(outer), i = BoundsOf(inner);
  if (!SCalcul::RectInsideRect(i.left, ElemBottom(i), i.right, ElemTop(i), o.left, ElemBottom(o), o.right, ElemTop(o)))
    return false;
  return outer->ContainsPointByRay(inner->m_points.front().x, inner->m_points.front().y) != 0;
}

bool PassesWeldKeepRule(EPath* result) {
  if (result == nullptr || result->m_points.size() <= 1 || !result->m_closed) return false;
  CRect r;
  result->GetBounds(&r, 0);
  return std::abs(r.right - r.left) > 10 && std::abs(ElemTop(r) - ElemBottom(r)) > 10;
}

bool IsOddlyNested(const std::vector<EPath*>& paths, SElem* element, int skipped) {
  if (paths.size() < 2 || element == nullptr) return false;
  const CRect e = BoundsOf(element);
  int count = 0;
  for (int i = 0; i < static_cast<int>(paths.size()); ++i) {
    if (i == skipped) continue;
    const CRect p = BoundsOf(paths[i]);
    if (SCalcul::RectInsideRect(e.left, ElemBottom(e), e.right, ElemTop(e), p.left, ElemBottom(p), p.right,
                                ElemTop(p)))
      ++count;
  }
  return count % 2 == 1;
}

// Outlines that butt against each other may lie a hair apart or a hair over
// each other, their coordinates rounded to whole units on their own: a
// slit narrower than the cutter's step would be cut as a seam. A straight
// edge that runs along a straight edge of another outline within kHairline
// (a unit, and the rounding of a slanted edge) is moved onto that edge's
// line, its ends on the nearest whole points on it or inside that outline,
// so that the weld finds the two butting.
constexpr double kHairline = 1.5;

// The straight edges of one closed contour whose ends may move (corners
// with straight edges on both sides), as indices of their end points; and
// which way it turns: 1 counter-clockwise (its inside on the left of its
// edges), -1 clockwise.
struct StraightEdges {
  std::vector<std::pair<int, int>> movable;
  std::vector<std::pair<int, int>> all;
  int turning = 1;
};

StraightEdges StraightEdgesOf(const EPath& path) {
  StraightEdges edges;
  const auto& kinds = path.m_kinds;
  const auto& pts = path.m_points;
  const int n = static_cast<int>(pts.size());
  if (kinds.empty() || std::count(kinds.begin(), kinds.end(), static_cast<int>(kNodeMove)) != 1) return edges;
  // Whether the segment that ends at each point is straight.
  std::vector<char> lineInto(static_cast<std::size_t>(n), 0);
  int q = 0;
  for (int kind : kinds) {
    if (kind == kNodeLine && q > 0 && q < n) lineInto[static_cast<std::size_t>(q)] = 1;
    q += NodePointCount(kind);
  }
  if (q != n || n < 4 || pts.front() != pts.back()) return edges;
  double twiceArea = 0;
  for (std::size_t k = 0; k + 1 < pts.size(); ++k)
    twiceArea += static_cast<double>(pts[k].x) * pts[k + 1].y - static_cast<double>(pts[k + 1].x) * pts[k].y;
  edges.turning = twiceArea < 0 ? -1 : 1;
  // A point of the contour (the last repeats the first) with straight edges
  // on both sides.
  auto corner = [&](int k) {
    if (k == 0 || k == n - 1) return lineInto[1] && lineInto[static_cast<std::size_t>(n - 1)];
    return lineInto[static_cast<std::size_t>(k)] && lineInto[static_cast<std::size_t>(k + 1)];
  };
  for (int k = 1; k < n; ++k) {
    if (!lineInto[static_cast<std::size_t>(k)]) continue;
    edges.all.emplace_back(k - 1, k);
    if (corner(k - 1) && corner(k)) edges.movable.emplace_back(k - 1, k);
  }
  return edges;
}

// The line through a and b, of an outline turning as `turning` says.
struct EdgeLine {
  CPoint a;
  double ex, ey, length;
  int turning;
  // The distance of (x, y) from the line, positive on the outline's inside.
  double Inside(double x, double y) const { return turning * (ex * (y - a.y) - ey * (x - a.x)) / length; }
  // Where (x, y) falls along the edge: 0 at a, 1 at b.
  double Along(double x, double y) const { return ((x - a.x) * ex + (y - a.y) * ey) / (length * length); }
};

// The whole point nearest to p's foot on the line, on the line or on the
// outline's inside.
CPoint OntoLine(CPoint p, const EdgeLine& line) {
  const double t = line.Along(p.x, p.y);
  const double fx = line.a.x + t * line.ex, fy = line.a.y + t * line.ey;
  CPoint onto = p;
  double best = -1;
  for (const double x : {std::floor(fx), std::ceil(fx)})
    for (const double y : {std::floor(fy), std::ceil(fy)}) {
      if (line.Inside(x, y) < -1e-9) continue;
      const double d = std::hypot(x - fx, y - fy);
      if (best < 0 || d < best) {
        best = d;
        onto = CPoint(static_cast<int>(x), static_cast<int>(y));
      }
    }
  return onto;
}

void CloseHairlineGaps(EPathList& outlines) {
  std::vector<EPath*> all(outlines.begin(), outlines.end());
  std::vector<StraightEdges> edges;
  std::vector<CRect> boxes;
  edges.reserve(all.size());
  boxes.reserve(all.size());
  for (EPath* p : all) {
    edges.push_back(StraightEdgesOf(*p));
    CRect b;
    p->GetBounds(&b, 0);
    b.NormalizeRect();
    b.InflateRect(2, 2);
    boxes.push_back(b);
  }
  // Moves the edges of outline `moved` that run a hair along an edge of
  // outline `still` onto it.
  // Only edges that reach where the two boxes meet are looked at.
  auto near = [](const std::vector<CPoint>& pts, const std::vector<std::pair<int, int>>& list, const CRect& where,
                 std::vector<std::pair<int, int>>& out) {
    out.clear();
    for (const auto& edge : list) {
      const CPoint p = pts[static_cast<std::size_t>(edge.first)], q = pts[static_cast<std::size_t>(edge.second)];
      if (std::max(p.x, q.x) >= where.left && std::min(p.x, q.x) <= where.right && std::max(p.y, q.y) >= where.top &&
          std::min(p.y, q.y) <= where.bottom)
        out.push_back(edge);
    }
  };
  std::vector<std::pair<int, int>> movable, targets;
  auto closeOnto = [&](std::size_t moved, std::size_t still) {
    EPath& m = *all[moved];
    const EPath& s = *all[still];
    auto& pts = m.m_points;
    const CRect where(std::max(boxes[moved].left, boxes[still].left), std::max(boxes[moved].top, boxes[still].top),
                      std::min(boxes[moved].right, boxes[still].right),
                      std::min(boxes[moved].bottom, boxes[still].bottom));
    near(pts, edges[moved].movable, where, movable);
    if (movable.empty()) return;
    near(s.m_points, edges[still].all, where, targets);
    bool changed = false;
    for (const auto& [from, to] : movable) {
      for (const auto& [a, b] : targets) {
        const CPoint pa = s.m_points[static_cast<std::size_t>(a)], pb = s.m_points[static_cast<std::size_t>(b)];
        const double ex = static_cast<double>(pb.x) - pa.x, ey = static_cast<double>(pb.y) - pa.y;
        const double length = std::hypot(ex, ey);
        if (length == 0) continue;
        const EdgeLine line{pa, ex, ey, length, edges[still].turning};
        const CPoint p = pts[static_cast<std::size_t>(from)], q = pts[static_cast<std::size_t>(to)];
        const double dp = std::fabs(line.Inside(p.x, p.y)), dq = std::fabs(line.Inside(q.x, q.y));
        if (dp > kHairline || dq > kHairline || (dp == 0 && dq == 0)) continue;
        // The two edges share a stretch, running the opposite way.
        const double tp = line.Along(p.x, p.y), tq = line.Along(q.x, q.y);
        if (!(tp > tq) || std::min(tp, 1.0) - std::max(tq, 0.0) <= 0) continue;
        for (const int k : {from, to}) {
          const CPoint onto = OntoLine(pts[static_cast<std::size_t>(k)], line);
          pts[static_cast<std::size_t>(k)] = onto;
          if (k == 0) pts.back() = onto;
          if (k == static_cast<int>(pts.size()) - 1) pts.front() = onto;
        }
        changed = true;
        break;
      }
    }
    if (changed) m.RecalcBounds(1);
  };
  // The outlines by their left side: only those whose boxes meet are looked at.
  std::vector<std::size_t> order(all.size());
  for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
  std::sort(order.begin(), order.end(), [&](std::size_t u, std::size_t v) { return boxes[u].left < boxes[v].left; });
  for (std::size_t i = 0; i < order.size(); ++i) {
    const std::size_t u = order[i];
    if (edges[u].all.empty()) continue;
    for (std::size_t j = i + 1; j < order.size() && boxes[order[j]].left <= boxes[u].right; ++j) {
      const std::size_t v = order[j];
      if (edges[v].all.empty() || boxes[v].top > boxes[u].bottom || boxes[v].bottom < boxes[u].top) continue;
      closeOnto(v, u);
      closeOnto(u, v);
    }
  }
}

bool WeldSelectedElements(SDoc& doc, DocView* view, CDC* dc, OperationProgress* progress) {
  // The selected list, each entry with the document element it belongs to.
  struct Entry {
    SElem* element;
    SElem* owner;
  };
  std::vector<Entry> selected;
  for (SElem* e : doc.m_elements) {
    if (e->m_erased || !e->IsSelected()) continue;
    if (e->IsBitmap() || e->IsTemplate() || e->IsDimensionLines()) continue;
    SElemList parts;
    if (e->CollectWeldParts(parts)) {
      for (SElem* p : parts) selected.push_back({p, e});
    } else {
      selected.push_back({e, e});
    }
  }
  if (selected.empty()) return false;

  const bool shown = progress && progress->Open(IDS_PROGRESS_INITIALISING, 0, static_cast<int>(selected.size()));
  if (shown) progress->SetPos(0);
  EPathList outer, holes, looseCounters;
  std::vector<SElem*> contributors;
  bool cancelled = false;
  for (const Entry& entry : selected) {
    if (shown) {
      progress->Step();
      if (progress->PollCancel()) {
        cancelled = true;
        break;
      }
    }
    SElem* e = entry.element;
    const std::size_t before = outer.size() + holes.size() + looseCounters.size();
    if (e->IsPath()) {
      if (IsLooseCounter(static_cast<EPath*>(e))) {
        auto* c = static_cast<EPath*>(e->Clone());
        looseCounters.push_back(c);
      } else if (e->m_closed) {
        ClosedPathOutlines(static_cast<EPath*>(e), outer, holes);
      }
    } else if (e->IsEllipse() || e->IsCircle()) {
      if (EPath* p = ShapeOutline(e)) outer.push_back(p);
    } else if (e->IsTextLine()) {
      std::vector<EPath*> glyphs;
      e->AppendWeldOutlines(dc, glyphs);
      for (EPath* g : glyphs) (g->m_orientation == 0 ? holes : outer).push_back(g);
    }
    if (outer.size() + holes.size() + looseCounters.size() > before &&
        std::find(contributors.begin(), contributors.end(), entry.owner) == contributors.end())
      contributors.push_back(entry.owner);
  }
  if (shown) progress->Close();
  // A counter of a converted letter sits inside its letter's outline: it
  // stays a hole. Held by no outline of the selection, it is material.
  for (EPath* c : looseCounters) {
    const bool held = std::any_of(outer.begin(), outer.end(), [c](EPath* o) { return OutlineHolds(o, c); });
    c->SetDirection(held ? 0 : 1);
    (held ? holes : outer).push_back(c);
  }
  looseCounters.clear();
  if (cancelled || contributors.empty()) {
    DeleteAll(outer);
    DeleteAll(holes);
    return false;
  }

  // One undo step; only the elements whose outlines go to the weld are
  // erased, so nothing the weld does not take disappears.
  // Recorded as one batch: the redo histories are dropped and the kinds of
  // the selection worked out once, not once for each element.
  bool first = true;
  doc.BeginRecordBatch();
  for (SElem* owner : contributors) {
    doc.SaveElementForUndo(owner, true, IDS_UNDO_WELD, first);
    first = false;
  }
  doc.EndRecordBatch();
  if (view) view->DiscardTracker();

  CloseHairlineGaps(outer);
  EPathList welded, holeResults;
  EPath scratch;
  const int done = scratch.WeldElementList(progress, outer, holes, welded, holeResults);
  if (!done) {
    doc.RevertLastStep(view);
    DeleteAll(welded);
    DeleteAll(holeResults);
    DeleteAll(outer);
    DeleteAll(holes);
    doc.InvalidateSelectionArea(view);
    return false;
  }
  // Before the first entry of the selection; at the head when that entry is
  // the part of a container.
  auto pos = doc.m_elements.begin();
  if (selected.front().element == selected.front().owner)
    pos = std::find(doc.m_elements.begin(), doc.m_elements.end(), selected.front().element);
  // What the keep rule drops goes first, so that no dropped hole is put
  // into an outline.
  DropWhatTheKeepRuleDrops(welded);
  DropWhatTheKeepRuleDrops(holeResults);
  PutHolesInTheirOutlines(welded, holeResults);
  CRect covered;
  bool any = false;
  for (EPathList* list : {&welded, &holeResults}) {
    for (EPath* r : *list) {
      if (!PassesWeldKeepRule(r)) {
        delete r;
        continue;
      }
      r->Select(1);
      CRect b;
      r->GetBounds(&b, 0);
      if (!any) {
        covered = b;
        any = true;
      } else {
        covered.left = std::min(covered.left, b.left);
        covered.right = std::max(covered.right, b.right);
        covered.top = std::min(covered.top, b.top);
        covered.bottom = std::max(covered.bottom, b.bottom);
      }
      doc.InsertElementBefore(pos, r, false);
      doc.AddSelectionKind(r);
    }
    list->clear();
  }
  DeleteAll(outer);
  DeleteAll(holes);
  if (any) doc.InvalidateDocRect(view, covered.left, covered.top, covered.right, covered.bottom);
  doc.InvalidateSelectionArea(view);
  return true;
}

int FindFirstGroupKey(const EPathArray& outlines) {
  if (outlines.empty()) return -1;
  int smallest = INT_MAX;
  for (const auto& p : outlines) smallest = std::min(smallest, p->m_classIndices[1]);
  return std::min(static_cast<int>(outlines.size()) - 1, smallest);
}

int FindNextGroupKey(const EPathArray& outlines, int key) {
  int best = -1;
  for (const auto& p : outlines) {
    const int k = p->m_classIndices[1];
    if (k > key && (best < 0 || k < best)) best = k;
  }
  return best;
}

int FindLastGroupKey(const EPathArray& outlines) {
  int best = -1;
  for (const auto& p : outlines) best = std::max(best, p->m_classIndices[1]);
  return outlines.empty() ? -1 : best;
}

int FindPreviousGroupKey(const EPathArray& outlines, int key) {
  int best = -1;
  for (const auto& p : outlines) {
    const int k = p->m_classIndices[1];
    if (k < key && k > best) best = k;
  }
  return best;
}

void CollectKeyGroup(const EPathArray& outlines, EPathList& outer, EPathList& other, int key) {
  for (const auto& p : outlines) {
    if (p->m_classIndices[1] != key) continue;
    auto* c = static_cast<EPath*>(p->Clone());
    (p->m_orientation == 1 ? outer : other).push_back(c);
  }
}

bool WeldOverlappingGroups(SDoc& doc, DocView* view, const EPathArray& outlines, bool thinPens,
                           bool holesAsContours, const ElemPos* at, OperationProgress* progress) {
  CancelWatch watch(progress);
  OperationProgress* steps = progress ? &watch : nullptr;
  // Every group is welded before any result reaches the document, so that a
  // weld cancelled halfway leaves the document as it was.
  struct Results {
    EPathList welded, others;
  };
  std::vector<Results> groups;
  const auto dropAll = [&groups] {
    for (Results& g : groups) {
      DeleteAll(g.welded);
      DeleteAll(g.others);
    }
  };
  for (int key = FindFirstGroupKey(outlines); key >= 0; key = FindNextGroupKey(outlines, key)) {
    EPathList outer, holes, welded, others;
    CollectKeyGroup(outlines, outer, others, key);
    EPath scratch;
    // Without outer outlines the driver welds nothing; the group's other
    // outlines still reach the document as they are, and so do its outer
    // outlines when the weld fails.
    std::map<int, EPathList> islands = OuterOutlinesInHoles(outer, others);
    if (!scratch.WeldElementList(steps, outer, holes, welded, others)) welded.splice(welded.end(), outer);
    // Outlines lying in the group's holes (the letters inside a border's
    // counter) weld with those of the same depth only, not into the outline
    // round the hole.
    for (auto& [depth, inHoles] : islands) {
      EPathList islandWelded, islandOthers;
      if (!watch.Asked() && !scratch.WeldElementList(steps, inHoles, holes, islandWelded, islandOthers))
        islandWelded.splice(islandWelded.end(), inHoles);
      welded.splice(welded.end(), islandWelded);
      others.splice(others.end(), islandOthers);
      DeleteAll(inHoles);
    }
    groups.push_back({});
    groups.back().welded.swap(welded);
    groups.back().others.swap(others);
    DeleteAll(outer);
    DeleteAll(holes);
    if (watch.Asked()) {
      dropAll();
      return false;
    }
  }
  const bool anchored = at != nullptr;
  const ElemPos anchor = anchored ? *at : doc.m_elements.end();
  for (Results& group : groups) {
    const auto head = doc.m_elements.begin();
    auto add = [&](EPath* r, bool atHead) {
      if (thinPens) r->SetPenWidth(1, 0);
      if (!PassesWeldKeepRule(r)) return;
      auto* c = static_cast<EPath*>(r->Clone());
      c->Select(1);
      if (anchored)
        doc.InsertElementBefore(anchor, c, false);
      else if (atHead)
        doc.InsertElementBefore(head, c, false);
      else
        doc.AddElement(c, false);
      doc.AddSelectionKind(c);
    };
    if (holesAsContours) {
      // What the keep rule drops goes first, so that no dropped outline
      // takes a hole with it and no dropped hole is put into an outline.
      DropWhatTheKeepRuleDrops(group.welded);
      DropWhatTheKeepRuleDrops(group.others);
      PutHolesInTheirOutlines(group.welded, group.others);
    }
    for (EPath* r : group.welded) add(r, true);
    for (EPath* r : group.others) add(r, false);
  }
  dropAll();
  doc.InvalidateSelectionArea(view);
  return true;
}

void WeldSelection(SDoc& doc, DocView* view, CDC* dc) {
  for (SElem* e : doc.m_elements) {
    if (e->m_erased || !e->IsSelected() || e->IsBitmap() || e->IsTemplate() || e->IsDimensionLines()) continue;
    if (e->IsTextLine()) e->WeldOutlineGroups(view, dc);
  }
}
