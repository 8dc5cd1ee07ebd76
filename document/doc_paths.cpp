// Path commands of the document: closing and chaining open paths,
// conversions and direction of the selected paths, colour-cut copies and the
// property list.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <unordered_map>
#include <unordered_set>

#include "document/doc.h"
#include "document/doc_util.h"
#include "elements/display_settings.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/path_form.h"
#include "elements/shapes/registre.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/large_pages.h"
#include "platform/message.h"
#include "platform/profile.h"
#include "platform/strings.h"

using docutil::BoundsOf;
using docutil::IsLive;
using docutil::UniteSkipNull;

namespace {

constexpr COLORREF kWhite = 0xFFFFFF;
constexpr int kWhiteOutlineKey = -9998;

EPath* AsPath(SElem* e) { return e && e->IsPath() ? static_cast<EPath*>(e) : nullptr; }

bool Near(const CPoint& a, const CPoint& b, int tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance;
}

bool LiveOpenPath(SElem* e) { return IsLive(e) && e->IsPath() && e->IsOpenPath(); }

// Records elements once per undo step; the first record opens the step.
class StepRecorder {
 public:
  StepRecorder(SDoc& doc, UINT label, bool active) : doc_(doc), label_(label), active_(active) {}
  ~StepRecorder() { doc_.EndRecordBatch(); }
  void Record(SElem* e) {
    if (!active_ || !recorded_.insert(e).second) return;
    Begin();
    doc_.SaveElementForUndo(e, false, label_, first_);
    first_ = false;
  }
  // Erases the element, keeping it for undo (as it was before this step).
  void Erase(SElem* e) {
    if (!active_) return;
    if (recorded_.insert(e).second) {
      Begin();
      doc_.SaveElementForUndo(e, true, label_, first_);
      first_ = false;
    } else {
      e->Select(FALSE);
      e->m_erased = 1;
    }
  }
  bool Any() const { return !first_; }
  void End() { doc_.EndRecordBatch(); }

 private:
  // The redo histories go at the first record only: a command that records
  // nothing keeps them.
  void Begin() {
    if (first_) doc_.BeginRecordBatch();
  }
  SDoc& doc_;
  UINT label_;
  bool active_;
  bool first_ = true;
  std::unordered_set<SElem*> recorded_;
};

// Grid of points for the searches of nearby path ends.
class EndGrid {
 public:
  explicit EndGrid(int cell) : cell_(std::max(1, cell)) {}
  void Add(const CPoint& p, int id) { cells_[Key(p)].push_back({p, id}); }
  void Remove(const CPoint& p, int id) {
    auto it = cells_.find(Key(p));
    if (it == cells_.end()) return;
    auto& v = it->second;
    for (std::size_t i = 0; i < v.size(); ++i)
      if (v[i].id == id && v[i].p == p) {
        v[i] = v.back();
        v.pop_back();
        break;
      }
  }
  // Every entry within the box of half-size reach around p.
  template <typename F>
  void Visit(const CPoint& p, int reach, F f) const {
    const std::int64_t cx = Floor(p.x), cy = Floor(p.y);
    const std::int64_t span = reach / cell_ + 1;
    for (std::int64_t dx = -span; dx <= span; ++dx)
      for (std::int64_t dy = -span; dy <= span; ++dy) {
        auto it = cells_.find(Pack(cx + dx, cy + dy));
        if (it == cells_.end()) continue;
        for (const Entry& e : it->second) f(e.p, e.id);
      }
  }

 private:
  struct Entry {
    CPoint p;
    int id;
  };
  std::int64_t Floor(int v) const {
    return static_cast<std::int64_t>(std::floor(static_cast<double>(v) / cell_));
  }
  static std::uint64_t Pack(std::int64_t x, std::int64_t y) {
    return (static_cast<std::uint64_t>(x) << 32) ^ static_cast<std::uint32_t>(y);
  }
  std::uint64_t Key(const CPoint& p) const { return Pack(Floor(p.x), Floor(p.y)); }
  int cell_;
  std::unordered_map<std::uint64_t, std::vector<Entry>> cells_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Closing and joining

void SDoc::CloseSelectedPaths(DocView* view) {
  if (!HasSelection()) return;
  StepRecorder rec(*this, IDS_UNDO_CLOSE_PATH, true);
  for (auto it = m_elements.rbegin(); it != m_elements.rend(); ++it) {
    SElem* e = *it;
    if (!IsLive(e) || !e->IsSelected() || !e->IsOpenPath()) continue;
    // Only paths that closing changes are recorded.
    SElem* probe = e->Clone();
    if (!probe) continue;
    probe->CloseNodes();
    const bool changes = probe->m_closed != e->m_closed;
    delete probe;
    if (!changes) continue;
    rec.Record(e);
    e->CloseNodes();
    e->RecalcBounds(1);
    if (view) e->InvalidateInView(view);
    SetModified(TRUE);
  }
}

void SDoc::JoinAllOpenPaths() {
  // Each pass takes the first unmarked open path Q and joins to it the open
  // path (after it in the list) with the nearest end, when that end lies
  // closer than Q's own other end, closer than 500 units and not on it.
  constexpr double kReach = 500.0;
  std::vector<EPath*> paths;
  for (SElem* e : m_elements) {
    EPath* p = AsPath(e);
    if (p && IsLive(p)) {
      p->m_mark = 0;
      paths.push_back(p);
    }
  }
  const int n = static_cast<int>(paths.size());
  auto candidate = [&](int i) {
    EPath* p = paths[i];
    return IsLive(p) && p->IsOpenPath() && !p->m_points.empty();
  };
  EndGrid grid(static_cast<int>(kReach));
  for (int i = 0; i < n; ++i)
    if (candidate(i)) {
      grid.Add(paths[i]->m_points.front(), i);
      grid.Add(paths[i]->m_points.back(), i);
    }
  StepRecorder rec(*this, IDS_UNDO_CLOSE_PATH, true);
  CRect area;
  int q = 0;
  while (q < n) {
    EPath* Q = paths[q];
    if (!IsLive(Q) || !Q->IsOpenPath() || Q->m_mark) {
      ++q;
      continue;
    }
    if (Q->m_points.empty()) {
      Q->m_mark = 1;
      continue;
    }
    const CPoint F = Q->m_points.front(), L = Q->m_points.back();
    double best = std::hypot(double(F.x - L.x), double(F.y - L.y));
    int partner = -1;
    // Only a partner nearer than 500 units can be joined; the nearest one in
    // list order wins among equals, as a walk over the list would find it.
    std::set<int> near;
    grid.Visit(F, static_cast<int>(kReach), [&](const CPoint&, int id) {
      if (id > q) near.insert(id);
    });
    grid.Visit(L, static_cast<int>(kReach), [&](const CPoint&, int id) {
      if (id > q) near.insert(id);
    });
    for (int id : near) {
      if (!candidate(id)) continue;
      const CPoint f2 = paths[id]->m_points.front(), l2 = paths[id]->m_points.back();
      const double d = std::min({std::hypot(double(F.x - f2.x), double(F.y - f2.y)),
                                 std::hypot(double(L.x - f2.x), double(L.y - f2.y)),
                                 std::hypot(double(F.x - l2.x), double(F.y - l2.y)),
                                 std::hypot(double(L.x - l2.x), double(L.y - l2.y))});
      if (best > d) {
        best = d;
        partner = id;
      }
    }
    if (partner >= 0 && best > 0.0 && best < kReach) {
      EPath* M = paths[partner];
      rec.Record(Q);
      grid.Remove(Q->m_points.front(), q);
      grid.Remove(Q->m_points.back(), q);
      grid.Remove(M->m_points.front(), partner);
      grid.Remove(M->m_points.back(), partner);
      rec.Erase(M);
      M->m_erased = 0;  // joined while still live, erased right after
      Q->Join(M);
      M->m_erased = 1;
      Q->RecalcBounds(1);
      area = UniteSkipNull(area, BoundsOf(Q, true));
      if (candidate(q)) {
        grid.Add(Q->m_points.front(), q);
        grid.Add(Q->m_points.back(), q);
      }
    } else {
      Q->m_mark = 1;
    }
  }
  if (rec.Any()) {
    RecomputeSelectionKinds(m_elements);
    SetModified(TRUE);
    InvalidateDocRect(m_activeView, area.left, area.top, area.right, area.bottom);
  }
}

void SDoc::JoinPathEnds(DocView* view, int tolerance, bool record) {
  // The walk takes the first open path (in list order) whose last point
  // meets an open path's start or end, joins them and starts again from the
  // head. Only the joined path's new end can give an earlier path a partner,
  // so the paths are kept in an ordered set of those still to look at and
  // the ends in a grid: the result is the walk's, without its rescans.
  tolerance = std::max(0, tolerance);
  std::vector<EPath*> paths;
  for (SElem* e : m_elements)
    if (EPath* p = AsPath(e); p && IsLive(p)) paths.push_back(p);
  const int n = static_cast<int>(paths.size());
  std::vector<char> indexed(static_cast<std::size_t>(n), 0);
  std::vector<CPoint> firstAt(static_cast<std::size_t>(n)), lastAt(static_cast<std::size_t>(n));
  EndGrid starts(tolerance + 1), ends(tolerance + 1);
  auto open = [&](int i) { return LiveOpenPath(paths[i]) && !paths[i]->m_points.empty(); };
  auto unindex = [&](int i) {
    if (!indexed[i]) return;
    starts.Remove(firstAt[i], i);
    ends.Remove(lastAt[i], i);
    indexed[i] = 0;
  };
  auto index = [&](int i) {
    unindex(i);
    if (!open(i)) return;
    firstAt[i] = paths[i]->m_points.front();
    lastAt[i] = paths[i]->m_points.back();
    starts.Add(firstAt[i], i);
    ends.Add(lastAt[i], i);
    indexed[i] = 1;
  };
  std::set<int> todo;
  for (int i = 0; i < n; ++i) {
    index(i);
    todo.insert(i);
  }
  StepRecorder rec(*this, IDS_UNDO_SNAP, record);
  bool changed = false;
  CRect area;
  std::vector<SElem*> removed;
  std::unordered_set<EPath*> grown;  // bounds recomputed once at the end
  while (!todo.empty()) {
    const int a = *todo.begin();
    todo.erase(todo.begin());
    if (!open(a)) continue;
    EPath* A = paths[a];
    // Candidates in list order: the paths whose start (end 1) or end (end 2)
    // meets A's last point; A itself closes when the walk reaches it first.
    auto gather = [&](const CPoint& last, int after, std::map<int, int>& cands) {
      starts.Visit(last, tolerance, [&](const CPoint& p, int id) {
        if (id != a && id > after && Near(last, p, tolerance)) cands[id] = 1;
      });
      ends.Visit(last, tolerance, [&](const CPoint& p, int id) {
        if (id != a && id > after && Near(last, p, tolerance) && !cands.count(id)) cands[id] = 2;
      });
    };
    std::map<int, int> cands;  // index -> end code (1 wins over 2)
    gather(A->m_points.back(), -1, cands);
    int partner = -1, end = 0;
    bool selfChecked = false;
    auto it = cands.begin();
    while (true) {
      const bool past = it == cands.end();
      if (!selfChecked && (past || it->first > a)) {
        selfChecked = true;
        if (Near(A->m_points.back(), A->m_points.front(), tolerance)) {
          rec.Record(A);
          A->Join(A);
          if (!A->m_points.empty()) A->m_points.back() = A->m_points.front();
          A->m_closed = 1;
          changed = true;
          grown.insert(A);
          // The walk goes on with the paths after A, against A's new end.
          std::map<int, int> later;
          if (!A->m_points.empty()) gather(A->m_points.back(), a, later);
          cands.swap(later);
          it = cands.begin();
          continue;
        }
      }
      if (it == cands.end()) break;
      if (open(it->first)) {
        partner = it->first;
        end = it->second;
        break;
      }
      ++it;
    }
    if (partner >= 0) {
      EPath* C = paths[partner];
      rec.Record(A);
      if (record) rec.Record(C);
      if (A->JoinAtEnds(C, 2, end)) {
        if (record) {
          rec.Erase(C);
        } else {
          removed.push_back(C);
          C->m_erased = 1;  // out of the walk; deleted below
        }
        unindex(partner);
        grown.erase(C);
        if (!A->m_points.empty() && Near(A->m_points.front(), A->m_points.back(), tolerance)) {
          A->m_points.back() = A->m_points.front();
          A->m_closed = 1;
        }
        changed = true;
        grown.insert(A);
        index(a);
        todo.insert(a);
        if (indexed[a]) {
          // Earlier paths whose last point meets one of A's new ends.
          for (const CPoint q : {A->m_points.back(), A->m_points.front()})
            ends.Visit(q, tolerance, [&](const CPoint& p, int id) {
              if (id != a && Near(q, p, tolerance)) todo.insert(id);
            });
        }
        continue;
      }
    }
    index(a);
  }
  if (!removed.empty()) {
    std::unordered_set<SElem*> gone(removed.begin(), removed.end());
    m_elements.remove_if([&](SElem* e) { return gone.count(e) != 0; });
    for (SElem* c : removed) {
      DeleteListObjects(c->m_undoList);
      DeleteListObjects(c->m_redoList);
      delete c;
    }
  }
  for (EPath* p : grown) {
    p->RecalcBounds(1);
    area = UniteSkipNull(area, BoundsOf(p, true));
  }
  rec.End();
  if (changed) {
    RecomputeSelectionKinds(m_elements);
    SetModified(TRUE);
    InvalidateDocRect(view, area.left, area.top, area.right, area.bottom);
  }
}

void SDoc::ChainListPaths(DocView* /*view*/, int tolerance, SElemList& list, int closeAll) {
  // The walk takes the first path of the list (in list order) that is not
  // an open path (it goes to the result), closes on itself, or meets a later
  // open path end to end (they are joined), and starts again from the head.
  // Only the joined path's new ends can give an earlier path a partner, so
  // the paths still to look at are kept in an ordered set and the ends of
  // the open ones in a grid: the result is the walk's, without its rescans.
  auto dropFromDocument = [&](SElem* x) {
    auto it = std::find(m_elements.begin(), m_elements.end(), x);
    if (it != m_elements.end()) m_elements.erase(it);
    delete x;
  };
  std::vector<SElem*> items(list.begin(), list.end());
  const int n = static_cast<int>(items.size());
  std::vector<char> gone(static_cast<std::size_t>(n), 0), indexed(static_cast<std::size_t>(n), 0);
  std::vector<CPoint> firstAt(static_cast<std::size_t>(n)), lastAt(static_cast<std::size_t>(n));
  const int reach = std::max(0, tolerance);
  EndGrid endsGrid(reach + 1);
  auto partnerable = [&](int i) {
    EPath* p = AsPath(items[static_cast<std::size_t>(i)]);
    return p && !p->m_erased && p->IsOpenPath() && !p->m_points.empty();
  };
  auto unindex = [&](int i) {
    if (!indexed[i]) return;
    endsGrid.Remove(firstAt[i], i);
    endsGrid.Remove(lastAt[i], i);
    indexed[i] = 0;
  };
  auto index = [&](int i) {
    unindex(i);
    if (gone[i] || !partnerable(i)) return;
    EPath* p = AsPath(items[static_cast<std::size_t>(i)]);
    firstAt[i] = p->m_points.front();
    lastAt[i] = p->m_points.back();
    endsGrid.Add(firstAt[i], i);
    endsGrid.Add(lastAt[i], i);
    indexed[i] = 1;
  };
  std::set<int> todo;
  for (int i = 0; i < n; ++i) {
    index(i);
    todo.insert(i);
  }
  SElemList result;
  while (!todo.empty()) {
    const int a = *todo.begin();
    todo.erase(todo.begin());
    if (gone[a]) continue;
    SElem* ea = items[static_cast<std::size_t>(a)];
    if (ea->m_erased) continue;
    EPath* A = AsPath(ea);
    if (!ea->IsOpenPath() || !A) {
      result.push_back(ea);
      gone[a] = 1;
      unindex(a);
      continue;
    }
    if (A->m_points.empty()) continue;
    if (Near(A->m_points.back(), A->m_points.front(), tolerance)) {
      if (A->m_points.back() != A->m_points.front()) A->AppendLinePoint(A->m_points.front().x, A->m_points.front().y);
      A->m_closed = 1;
      result.push_back(ea);
      gone[a] = 1;
      unindex(a);
      continue;
    }
    // The later open paths with an end near either end of A, in list order.
    std::set<int> cands;
    for (const CPoint& q : {A->m_points.back(), A->m_points.front()})
      endsGrid.Visit(q, reach, [&](const CPoint&, int id) {
        if (id > a && !gone[id]) cands.insert(id);
      });
    int joined = -1;
    for (int x : cands) {
      EPath* X = AsPath(items[static_cast<std::size_t>(x)]);
      int end = 0;
      bool reverse = false;
      const CPoint af = A->m_points.front(), al = A->m_points.back();
      const CPoint xf = X->m_points.front(), xl = X->m_points.back();
      if (Near(al, xf, tolerance)) end = 1;
      else if (Near(al, xl, tolerance)) end = 2;
      else if (Near(af, xl, tolerance)) end = 2, reverse = true;
      else if (Near(af, xf, tolerance)) end = 1, reverse = true;
      if (!end) continue;
      if (reverse) A->Reverse();
      if (A->JoinAtEnds(X, 2, end)) {
        joined = x;
        break;
      }
      if (reverse) A->Reverse();
    }
    if (joined < 0) continue;
    unindex(joined);
    gone[joined] = 1;
    dropFromDocument(items[static_cast<std::size_t>(joined)]);
    index(a);
    todo.insert(a);
    // An earlier path may meet A's new ends.
    for (const CPoint& q : {A->m_points.back(), A->m_points.front()})
      endsGrid.Visit(q, reach, [&](const CPoint&, int id) {
        if (id < a) todo.insert(id);
      });
  }
  for (int i = 0; i < n; ++i) {
    if (gone[i]) continue;
    SElem* e = items[static_cast<std::size_t>(i)];
    if (!closeAll) {
      result.push_back(e);
      continue;
    }
    if (e->m_erased) {
      dropFromDocument(e);
      continue;
    }
    if (EPath* p = AsPath(e); p && !p->m_points.empty() && p->m_points.back() != p->m_points.front())
      p->AppendLinePoint(p->m_points.front().x, p->m_points.front().y);
    e->m_closed = 1;
    result.push_back(e);
  }
  list.swap(result);
  for (SElem* e : list) e->RecalcBounds(1);
}

// ---------------------------------------------------------------------------
// Conversions and direction

void SDoc::ReverseSelectedPaths(DocView* view) {
  StepRecorder rec(*this, IDS_UNDO_REVERSE, true);
  for (SElem* e : m_elements) {
    if (!IsLive(e) || !e->IsSelected()) continue;
    if (EPath* p = AsPath(e)) {
      rec.Record(e);
      p->Reverse();
    } else if (e->IsCircle()) {
      if (auto* c = dynamic_cast<ECircle*>(e)) {
        rec.Record(e);
        c->m_direction = c->m_direction ? 0 : 1;
      }
    } else if (e->IsEllipse()) {
      if (auto* el = dynamic_cast<EEllipse*>(e)) {
        rec.Record(e);
        el->m_direction = el->m_direction ? 0 : 1;
      }
    } else {
      continue;
    }
    if (view) e->InvalidateInView(view);
  }
  if (rec.Any()) SetModified(TRUE);
}

void SDoc::ConvertSelectionToSegments(DocView* view) {
  bool first = true;
  for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
    SElem* e = *it;
    if (!IsLive(e) || !e->IsSelected()) continue;
    if (e->IsTextLine() || e->IsBitmap() || e->IsPicture()) continue;
    EPath* copy = PathFormInStyle(e, PathForm::flattened);
    if (!copy) continue;
    if (first) BeginRecordBatch();
    SaveElementForUndo(e, true, IDS_UNDO_TO_SEGMENTS, first);
    first = false;
    copy->m_stepNumber = 0;
    copy->m_undoList.clear();
    copy->m_redoList.clear();
    copy->Select(TRUE);
    copy->RecalcBounds(1);
    InsertElementAfter(it, copy, false);
    if (view) copy->InvalidateInView(view);
    ++it;  // the copy is not visited
  }
  if (!first) {
    EndRecordBatch();
    SetModified(TRUE);
  }
}

namespace {

template <typename Change>
void ChangeSelectedPaths(SDoc& doc, DocView* view, UINT label, Change change) {
  StepRecorder rec(doc, label, true);
  for (SElem* e : doc.m_elements) {
    EPath* p = AsPath(e);
    if (!p || !IsLive(p) || !p->IsSelected()) continue;
    // A path the change leaves as it was is not recorded.
    std::unique_ptr<SElem> probe(p->Clone());
    if (auto* q = AsPath(probe.get())) {
      change(q);
      if (q->m_kinds == p->m_kinds && q->m_points == p->m_points) continue;
    }
    rec.Record(p);
    change(p);
    p->RecalcBounds(1);
    if (view) p->InvalidateInView(view);
  }
  if (rec.Any()) doc.SetModified(TRUE);
}

}  // namespace

void SDoc::ConvertSelectionToBeziers(DocView* view) {
  ChangeSelectedPaths(*this, view, IDS_UNDO_CURVE_SEGMENT, [](EPath* p) { p->ConvertToBeziers(1); });
}

void SDoc::SplitSelectionIntoSmallSegments(DocView* view) {
  ChangeSelectedPaths(*this, view, IDS_UNDO_TO_SEGMENTS, [](EPath* p) { p->SplitLongSegmentsByUnit(); });
}

void SDoc::SimplifySelectedPaths(DocView* view) {
  ChangeSelectedPaths(*this, view, IDS_UNDO_SIMPLIFY_PATH,
                      [](EPath* p) { p->MergeSegmentsAndFitArcs(0, false, true, 1); });
}

void SDoc::ConvertSelectionToArcs(DocView* view, int tolerance) {
  ChangeSelectedPaths(*this, view, IDS_UNDO_FIT_ARCS, [tolerance](EPath* p) { p->ConvertToArcs(tolerance); });
}

void SDoc::MergeSelectedShortSegments(DocView* view, int tolerance) {
  ChangeSelectedPaths(*this, view, IDS_UNDO_SIMPLIFY_SEGMENTS, [tolerance](EPath* p) {
    int t = tolerance;
    p->MergeShortSegments(&t, 0, 1);
  });
}

void SDoc::SmoothSmallAngles(DocView* view) {
  const double radius = SCalcul::UnitToDevice(GetProfileInt("Preference", "RAYON", 5000), 1.0, g_displayUnit);
  const double angle = GetProfileInt("Preference", "ANGLE", 5000);
  StepRecorder rec(*this, IDS_UNDO_SMOOTH_ANGLES, true);
  for (SElem* e : m_elements) {
    EPath* p = AsPath(e);
    if (!p || !IsLive(p) || (!p->IsSelected() && p->m_selPoints.empty())) continue;
    // A path the smoothing leaves as it was is not recorded.
    EPath probe;
    probe.m_kinds = p->m_kinds;
    probe.m_points = p->m_points;
    probe.m_closed = p->m_closed;
    probe.m_selPoints = p->m_selPoints;
    probe.SmoothSmallAngles(radius, angle, 0);
    if (probe.m_kinds == p->m_kinds && probe.m_points == p->m_points) continue;
    rec.Record(p);
    if (view) p->InvalidateInView(view);
    p->SmoothSmallAngles(radius, angle, 0);
    p->RecalcBounds(1);
    if (view) p->InvalidateInView(view);
  }
  if (rec.Any()) SetModified(TRUE);
}

void SDoc::ConvertSelectionToBeziersAndSegments(DocView* view) {
  bool first = true;
  // The first element changed opens the step, the others join it.
  auto record = [&](SElem* e) {
    if (first) BeginRecordBatch();
    SaveElementForUndo(e, true, IDS_UNDO_CURVE_SEGMENT, first);
    first = false;
  };
  for (auto it = m_elements.begin(); it != m_elements.end(); ++it) {
    SElem* e = *it;
    if (!IsLive(e) || !e->IsSelected() || e->IsShadow() || e->IsRegistre()) continue;
    if (e->IsTextLine()) {
      // A text gives way to the paths of its letters, in its place in the
      // drawing and in the same step as the paths refitted.
      if (!s_textOutlines) continue;
      std::vector<EPath*> outlines;
      s_textOutlines(e, view, nullptr, outlines);
      std::vector<SElem*> letters;
      for (EPath* o : outlines) {
        if (o && o->m_kinds.size() > 1)
          if (SElem* c = o->Clone()) letters.push_back(c);
        delete o;
      }
      if (letters.empty()) continue;
      if (view) e->InvalidateInView(view);
      record(e);
      for (SElem* c : letters) {
        c->m_stepNumber = 0;
        c->Select(TRUE);
        c->RecalcBounds(1);
        InsertElementBefore(it, c, false);
        if (view) c->InvalidateInView(view);
      }
      continue;
    }
    EPath* p = AsPath(e);
    if (!p) continue;
    std::unique_ptr<SElem> clone(p->Clone());
    auto* copy = AsPath(clone.get());
    if (!copy) continue;
    copy->ConvertToBeziers(1);
    // A path the refit gives back unchanged keeps its place and its step.
    if (copy->m_kinds == p->m_kinds && copy->m_points == p->m_points) continue;
    clone.release();
    copy->CopyStyleFrom(p);
    copy->m_stepNumber = 0;
    for (SElem* h : copy->m_undoList) delete h;
    for (SElem* h : copy->m_redoList) delete h;
    copy->m_undoList.clear();
    copy->m_redoList.clear();
    record(e);
    copy->Select(TRUE);
    copy->RecalcBounds(1);
    InsertElementBefore(it, copy, false);
    if (view) copy->InvalidateInView(view);
  }
  if (!first) {
    EndRecordBatch();
    SetModified(TRUE);
  }
}

// ---------------------------------------------------------------------------
// Colour cut

namespace {

SElem* CopyWithoutHistory(SElem* e) {
  SElem* c = e->Clone();
  if (!c) return nullptr;
  c->m_stepNumber = 0;
  for (SElem* h : c->m_undoList) delete h;
  for (SElem* h : c->m_redoList) delete h;
  c->m_undoList.clear();
  c->m_redoList.clear();
  return c;
}

// Room for the copies of a large list: taken from the system at once, on
// large pages, and given straight back to the heap, where the copies are then
// made. Filling it costs one page fault every 2 MiB instead of every 4 KiB
// (the copies of a 20,000-path drawing fill some 20 MiB the program has not
// touched before). The room is taken in pieces below the size the heap hands
// to the system directly, and no more of it than the heap keeps when freed
// (see platform::KeepFreedMemoryForReuse).
void MakeRoomForCopies(const SElemList& source, bool onlySelected) {
  constexpr std::size_t kLargeRoom = std::size_t{8} << 20, kPiece = std::size_t{16} << 20,
                        kMostRoom = std::size_t{128} << 20;
  std::size_t bytes = 0;
  for (SElem* e : source) {
    if (e->m_erased || e->IsBitmap() || (onlySelected && !e->IsPicture() && !e->IsSelected())) continue;
    if (const EPath* p = AsPath(e))
      bytes += sizeof(EPath) + 128 + p->m_points.size() * sizeof(CPoint) + p->m_kinds.size() * sizeof(int);
    else
      bytes += 1024;
  }
  if (bytes < kLargeRoom) return;
  bytes = std::min(bytes, kMostRoom);
  std::vector<char*> pieces;
  char *from = nullptr, *to = nullptr;
  for (std::size_t taken = 0; taken < bytes; taken += kPiece) {
    const std::size_t size = std::min(kPiece, bytes - taken);
    auto* piece = static_cast<char*>(std::malloc(size));
    if (piece == nullptr) break;
    pieces.push_back(piece);
    // The heap gives the pieces one after the other: the whole run is
    // advised, not each piece's aligned middle.
    if (from != nullptr && piece >= to && piece - to <= 64) {
      to = piece + size;
    } else {
      if (from != nullptr) platform::AdviseLargePages(from, static_cast<std::size_t>(to - from));
      from = piece;
      to = piece + size;
    }
  }
  if (from != nullptr) platform::AdviseLargePages(from, static_cast<std::size_t>(to - from));
  for (auto it = pieces.rbegin(); it != pieces.rend(); ++it) std::free(*it);
}

CRegistre* AsOriginMark(SElem* e) {
  if (!e->IsRegistre()) return nullptr;
  auto* r = dynamic_cast<CRegistre*>(e);
  return r && r->m_markKind == 3 ? r : nullptr;
}

}  // namespace

void SDoc::CollectColorCutPaths(SElemList& source, SElemList& target, bool onlySelected) {
  bool haveOrigin = false;
  CPoint origin;
  SElemList added;
  MakeRoomForCopies(source, onlySelected);
  for (SElem* e : source) {
    if (e->m_erased) continue;
    if (e->IsPicture()) {
      if (s_groupOps.copyChildren) s_groupOps.copyChildren(e, added, onlySelected);
      continue;
    }
    if (e->IsRegistre()) {
      CRegistre* r = AsOriginMark(e);
      if (r && r->m_originFlag == 1 && !haveOrigin) {
        haveOrigin = true;
        origin = CPoint(r->m_anchorX, r->m_anchorY);
      }
      if (r) continue;
    }
    if (e->IsBitmap()) continue;
    if (onlySelected && !e->IsSelected()) continue;
    if (SElem* c = CopyWithoutHistory(e)) {
      if (onlySelected) c->Select(TRUE);
      added.push_back(c);
    }
  }
  if (haveOrigin) MoveList(added, 0, 0, -origin.x, -origin.y);
  target.splice(target.end(), added);
}

void SDoc::CollectPathsOfColor(SElemList& source, SElemList& target, COLORREF colour, bool noOffset) {
  bool haveOrigin = false;
  CPoint origin;
  SElemList added;
  for (SElem* e : source) {
    if (e->IsPicture() && !e->IsBitmap() && !e->m_erased) {
      if (s_groupOps.collectCopiesByColor) s_groupOps.collectCopiesByColor(e, added, colour);
      continue;
    }
    if (e->m_erased) continue;
    if (e->IsTextLine()) {
      if (s_textPathsOfColor) s_textPathsOfColor(*this, e, added, colour);
      continue;
    }
    if (e->IsBitmap()) continue;
    if (e->IsRegistre()) {
      if (CRegistre* r = AsOriginMark(e); r && !haveOrigin) {
        haveOrigin = true;
        origin = CPoint(r->m_anchorX, r->m_anchorY);
      }
      continue;
    }
    SElem* c = CopyWithoutHistory(e);
    if (!c) continue;
    // A shape without a pen is cut along its fill's colour: the copy (not the
    // user's element) is given that pen.
    if (c->HasNoPen()) {
      c->SetPenColor(c->GetBrushColor(), 0);
      c->SetPenStyle(0, 0);
    }
    if (c->GetPenColor() == colour)
      added.push_back(c);
    else
      delete c;
  }
  if (haveOrigin && !noOffset) MoveList(added, 0, 0, -origin.x, -origin.y);
  target.splice(target.end(), added);
}

void SDoc::CollectPathsOfDepth(SElemList& source, SElemList& target, double depth) {
  for (SElem* e : source) {
    if (e->IsPicture() && !e->IsBitmap() && !e->m_erased) {
      if (s_groupOps.collectCopiesByColor)
        s_groupOps.collectCopiesByColor(e, target, static_cast<COLORREF>(static_cast<int>(depth)));
      continue;
    }
    if (e->m_erased || e->IsBitmap()) continue;
    SElem* c = CopyWithoutHistory(e);
    if (!c) continue;
    if (c->HasNoPen()) {
      c->SetPenColor(c->GetBrushColor(), 0);
      c->SetPenStyle(0, 0);
    }
    if (e->GetEngraveDepth().depth == depth || e->IsRegistre())
      target.push_back(c);
    else
      delete c;
  }
}

void SDoc::CopyGroup(SElemList& source, SElemList& target, int key) {
  for (SElem* e : source)
    if (e->m_classIndices[1] == key)
      if (SElem* c = CopyWithoutHistory(e)) target.push_back(c);
}

void SDoc::PrepareColorCut() {
  for (SElem* e : m_elements) {
    if (e->m_erased) continue;
    if (e->IsPicture()) {
      if (s_groupOps.prepareForCut) s_groupOps.prepareForCut(e);
    } else if (e->IsTextLine()) {
      if (s_textSolidifyNullPens) s_textSolidifyNullPens(e);
      e->SetPenWidth(1, 0);
    } else {
      if (e->HasNoPen()) {
        e->SetPenColor(e->GetBrushStyle() == 1 ? kWhite : e->GetBrushColor(), 0);
        e->SetPenStyle(0, 0);
      }
      e->SetPenWidth(1, 0);
    }
    e->SetBrushStyle(1, 0);
    if (e->GetPenColor() == kWhite) {
      if (e->GetPenStyle() < 7) e->SetPenStyle(1, 0);
      e->SetPenColor(0, 0);
      e->m_classIndices[1] = kWhiteOutlineKey;
    }
  }
  if (!m_duplicatePathsWarned && HasDuplicatePaths()) {
    m_duplicatePathsWarned = true;
    AfxMessageBox(IDS_DUPLICATE_PATHS_WARNING, MB_OK);
  }
}

namespace {

// A path as one row of numbers: its node kinds, -1, then x and y of each
// point. Two paths are the same when their rows are.
struct PathRow {
  const EPath* path;
  std::size_t Size() const { return path->m_kinds.size() + 1 + 2 * path->m_points.size(); }
  int At(std::size_t i) const {
    const std::size_t kinds = path->m_kinds.size();
    if (i < kinds) return path->m_kinds[i];
    if (i == kinds) return -1;
    i -= kinds + 1;
    const CPoint& q = path->m_points[i / 2];
    return i % 2 ? q.y : q.x;
  }
  std::uint64_t Hash() const {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ Size();
    auto mix = [&h](int v) {
      h ^= static_cast<std::uint32_t>(v);
      h *= 0xFF51AFD7ED558CCDull;
      h ^= h >> 29;
    };
    for (int k : path->m_kinds) mix(k);
    mix(-1);
    for (const CPoint& q : path->m_points) {
      mix(q.x);
      mix(q.y);
    }
    return h;
  }
  bool operator==(const PathRow& o) const {
    const std::size_t n = Size();
    if (n != o.Size()) return false;
    for (std::size_t i = 0; i < n; ++i)
      if (At(i) != o.At(i)) return false;
    return true;
  }
};

}  // namespace

bool SDoc::HasDuplicatePaths() const {
  // The rows are sorted by their hashes; only rows of one hash are compared
  // in full.
  std::vector<std::pair<std::uint64_t, PathRow>> rows;
  rows.reserve(m_elements.size());
  for (SElem* e : m_elements) {
    EPath* p = AsPath(e);
    if (!p || p->m_erased || p->m_points.empty()) continue;
    const PathRow row{p};
    rows.emplace_back(row.Hash(), row);
  }
  std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (std::size_t first = 0; first < rows.size();) {
    std::size_t end = first + 1;
    while (end < rows.size() && rows[end].first == rows[first].first) ++end;
    for (std::size_t i = first; i < end; ++i)
      for (std::size_t j = i + 1; j < end; ++j)
        if (rows[i].second == rows[j].second) return true;
    first = end;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Properties

std::vector<CString> SDoc::PropertyLines(DocView* view) const {
  const CString rule("-----------------------------------------");
  std::vector<CString> lines;
  lines.push_back(LoadStringId(2429));
  lines.push_back(rule);
  int all = 0, erased = 0, live = 0, selected = 0;
  for (SElem* e : m_elements) {
    ++all;
    if (e->m_erased) {
      ++erased;
      continue;
    }
    ++live;
    if (!e->IsSelected()) continue;
    ++selected;
    e->Describe(view, &lines);
    lines.push_back(rule);
  }
  lines.push_back(LoadStringId(2430));
  auto count = [&](int n, UINT id) {
    CString s;
    s.Format("%d", n);
    lines.push_back(s + LoadStringId(id));
  };
  count(all, 2520);
  count(erased, 2531);
  count(live, 2533);
  count(selected, 2532);
  return lines;
}

void SDoc::ShowProperties(DocView* view) {
  const std::vector<CString> lines = PropertyLines(view);
  if (s_showLines) s_showLines(view, lines);
}

// ---------------------------------------------------------------------------
// Node and direction marks

bool SDoc::DrawSelectedNodes(DocView* view, CDC* dc, int rop) {
  if (!dc) return false;
  bool drawn = false;
  for (SElem* e : m_elements) {
    if (!IsLive(e) || e->IsLocked() || !e->IsSelected() || e->IsPicture()) continue;
    e->DrawXor(view, dc, rop);
    drawn = true;
  }
  return drawn;
}

void SDoc::DrawAllNodes(DocView* view, CDC* dc, int rop) {
  if (!dc) return;
  for (SElem* e : m_elements)
    if (IsLive(e) && !e->IsLocked() && !e->IsPicture()) e->DrawXor(view, dc, rop);
}

void SDoc::DrawPathDirections(DocView* view, CDC* dc) {
  if (!dc) return;
  for (SElem* e : m_elements)
    if (IsLive(e)) e->DrawDirectionMarks(view, dc);
}

// ---------------------------------------------------------------------------
// Open paths of the cut

bool SDoc::FindNextOpenPath(DocView* view, CPoint& point, CPoint& lastPoint, bool restart, int& index) {
  // The open paths as the cut takes them (its own copies, moved to the
  // first origin mark); moving those copies is no change of the drawing.
  const BOOL wasModified = IsModified();
  SElemList copies;
  CollectColorCutPaths(m_elements, copies, false);
  SetModifiedFlag(wasModified);
  int k = 0;
  bool found = false;
  bool any = false;
  CPoint lastMet;
  for (SElem* e : copies) {
    EPath* p = AsPath(e);
    if (!p || p->m_erased || !p->IsOpenPath() || p->m_points.empty()) continue;
    any = true;
    const CPoint f = p->m_points.front();
    lastMet = f;
    if (k >= index) {
      DeselectAll(view);
      point = f;
      found = true;
      if (restart || f != lastPoint) {
        lastPoint = f;
        index += 1;
        break;
      }
    }
    ++k;
  }
  DeleteListObjects(copies);
  if (found) return true;
  if (!any) return false;
  point = lastMet;
  index = 0;
  return true;
}
