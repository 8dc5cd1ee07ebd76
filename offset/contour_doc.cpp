#include "offset/contour_doc.h"

#include <algorithm>

#include "offset/contour.h"
#include "offset/weld_doc.h"
#include "path/path.h"

namespace {

void Grow(CRect& covered, const CRect& b, bool& any) {
  if (!any) {
    covered = b;
    any = true;
    return;
  }
  covered.left = std::min(covered.left, b.left);
  covered.right = std::max(covered.right, b.right);
  covered.top = std::min(covered.top, b.top);
  covered.bottom = std::max(covered.bottom, b.bottom);
}

// The closed outlines a contour is built around, with whether each is a
// counter (its contours then run the other way round).
void Sources(SElem* e, CDC* dc, std::vector<std::pair<std::unique_ptr<EPath>, bool>>& out) {
  SElemList parts;
  if (e->CollectWeldParts(parts)) {
    for (SElem* p : parts) Sources(p, dc, out);
    return;
  }
  if (e->IsPath()) {
    auto* p = static_cast<EPath*>(e);
    int moves = 0;
    for (int k : p->m_kinds)
      if (k == kNodeMove) ++moves;
    if (moves <= 1) {
      out.push_back({std::unique_ptr<EPath>(static_cast<EPath*>(p->Clone())), false});
      return;
    }
    EPathList pieces;
    p->SplitContours(pieces);
    std::vector<EPath*> all(pieces.begin(), pieces.end());
    for (int i = 0; i < static_cast<int>(all.size()); ++i)
      out.push_back({std::unique_ptr<EPath>(all[i]), IsOddlyNested(all, all[i], i)});
    return;
  }
  if (e->IsCircle() || e->IsEllipse()) {
    if (EPath* p = e->CloneOutline(100)) {
      p->RecalcBounds(1);
      out.push_back({std::unique_ptr<EPath>(p), false});
    }
    return;
  }
  if (e->IsTextLine()) {
    std::vector<EPath*> glyphs;
    e->AppendWeldOutlines(dc, glyphs);
    for (EPath* g : glyphs) out.push_back({std::unique_ptr<EPath>(g), g->m_orientation == 0});
    return;
  }
  if (e->IsBitmap()) {
    // A picture is contoured round its frame.
    std::vector<EPath*> frame;
    e->AppendWeldOutlines(dc, frame);
    for (EPath* f : frame) out.push_back({std::unique_ptr<EPath>(f), false});
  }
}

// The bounds of a path without its pen, normalised.
CRect Extent(EPath* p) {
  CRect b;
  p->GetBounds(&b, 0);
  b.NormalizeRect();
  return b;
}

bool Within(const CRect& inner, const CRect& outer) {
  return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top &&
         inner.bottom <= outer.bottom;
}

bool Meet(const CRect& a, const CRect& b) {
  return a.left <= b.right && b.left <= a.right && a.top <= b.bottom && b.top <= a.bottom;
}

// A contour built round one of an element's outlines.
struct Built {
  std::unique_ptr<EPath> path;
  int source;   // the outline it goes round
  bool outer;   // it bounds material (else it encloses a hole)
  bool inward;  // it lies on the material's side of its outline
};

// For each outline, the outline whose counter it is: the smallest material
// outline round it; -1 for material outlines and counters of nothing.
std::vector<int> CounterOwners(const std::vector<std::pair<std::unique_ptr<EPath>, bool>>& sources) {
  std::vector<int> owner(sources.size(), -1);
  for (std::size_t c = 0; c < sources.size(); ++c) {
    if (!sources[c].second) continue;
    const CRect cb = Extent(sources[c].first.get());
    double smallest = 0;
    for (std::size_t m = 0; m < sources.size(); ++m) {
      if (sources[m].second) continue;
      const CRect mb = Extent(sources[m].first.get());
      if (!Within(cb, mb)) continue;
      const double area = static_cast<double>(mb.Width()) * mb.Height();
      if (owner[c] < 0 || area < smallest) {
        owner[c] = static_cast<int>(m);
        smallest = area;
      }
    }
  }
  return owner;
}

// Inside contours: an outline's moves into the material, its counters' move
// out into it from the other side. Past half the stroke they meet: what is
// left of the material is the outline's contour less its counters' ones,
// and a counter's contour stays a hole only inside what is left. Contours
// on the other side of their outlines are left as they are.
void TrimInsideByCounters(std::vector<Built>& built, const std::vector<int>& owner) {
  const auto counterOf = [&](const Built& b) {
    return b.path && b.inward ? owner[static_cast<std::size_t>(b.source)] : -1;
  };
  const auto material = [&](const Built& b) {
    return b.path && b.inward && owner[static_cast<std::size_t>(b.source)] < 0;
  };
  std::vector<bool> spent(built.size(), false);
  // Counters crossing the material cut it away.
  for (std::size_t h = 0; h < built.size(); ++h) {
    const int of = counterOf(built[h]);
    if (of < 0) continue;
    EPath* hole = built[h].path.get();
    const CRect hb = Extent(hole);
    const std::size_t count = built.size();
    for (std::size_t m = 0; m < count; ++m) {
      if (!material(built[m]) || built[m].source != of) continue;
      if (!Meet(hb, Extent(built[m].path.get()))) continue;
      std::unique_ptr<EPath> rest(built[m].path->SubtractPath(hole));
      if (!rest) continue;  // no crossing
      spent[h] = true;
      EPathList pieces;
      rest->SplitContours(pieces);
      const int source = built[m].source;
      built[m].path.reset();
      for (EPath* piece : pieces) {
        piece->RecalcBounds(1);
        built.push_back({std::unique_ptr<EPath>(piece), source, true, true});
        spent.push_back(false);
      }
    }
  }
  // Material a counter's contour goes round is gone.
  for (Built& m : built) {
    if (!material(m)) continue;
    for (std::size_t h = 0; h < built.size() && m.path; ++h)
      if (!spent[h] && counterOf(built[h]) == m.source && OutlineHolds(built[h].path.get(), m.path.get()))
        m.path.reset();
  }
  // A counter's contour outside what is left of the material is no hole.
  for (std::size_t h = 0; h < built.size(); ++h) {
    const int of = counterOf(built[h]);
    if (of < 0) continue;
    bool held = false;
    for (const Built& m : built)
      if (!held && material(m) && m.source == of) held = OutlineHolds(m.path.get(), built[h].path.get());
    if (spent[h] || !held) built[h].path.reset();
  }
  std::erase_if(built, [](const Built& b) { return !b.path; });
}

// The progress of the final build: each pass over the selection (one per
// contour of the count) has an equal share of the bar, each selected
// element an equal share of its pass, and the element's outlines split it.
class BuildSteps {
 public:
  static constexpr int kPerElement = 100;
  BuildSteps(OperationProgress* progress, int elements) : progress_(progress), elements_(std::max(1, elements)) {}
  bool Open(int passes) { return progress_->Open(IDS_PROGRESS_CONTOUR, 0, passes * elements_ * kPerElement); }
  void Close() { progress_->Close(); }
  void NextElement() { at_ += kPerElement; }
  // Outline i of n of the element at hand is next; false once the user
  // cancelled (it is heard at most every few milliseconds).
  bool GoOn(std::size_t i, std::size_t n) {
    if (cancelled_) return false;
    progress_->SetPos(at_ + static_cast<int>(kPerElement * i / std::max<std::size_t>(1, n)));
    cancelled_ = progress_->PollCancel();
    return !cancelled_;
  }
  bool Cancelled() const { return cancelled_; }

 private:
  OperationProgress* progress_;
  int elements_;
  int at_ = -kPerElement;
  bool cancelled_ = false;
};

// BuildContour, reporting to the steps if any.
void BuildContourSteps(SDoc& doc, double distance, double cornerLimit, bool outside, bool inside, int cornerType,
                       COLORREF colour, int index, CDC* dc, CRect& covered, EPathArray& target, BuildSteps* steps);

}  // namespace

void BuildContour(SDoc& doc, double distance, double cornerLimit, bool outside, bool inside, int cornerType,
                  COLORREF colour, int index, CDC* dc, CRect& covered, EPathArray& target) {
  BuildContourSteps(doc, distance, cornerLimit, outside, inside, cornerType, colour, index, dc, covered, target,
                    nullptr);
}

namespace {

void BuildContourSteps(SDoc& doc, double distance, double cornerLimit, bool outside, bool inside, int cornerType,
                       COLORREF colour, int index, CDC* dc, CRect& covered, EPathArray& target, BuildSteps* steps) {
  const double d = distance * index;
  if (d < 0.001) return;
  ContourOptions opt;
  switch (cornerType) {
    case 1:
      opt.joinStyle = 2;
      opt.miterAllowance = 0;
      break;
    case 2:
      opt.joinStyle = 1;
      opt.miterAllowance = 0;
      break;
    default:
      opt.joinStyle = 1;
      opt.miterAllowance = std::max(0.0, cornerLimit);
      break;
  }
  bool any = !covered.IsRectNull();
  for (SElem* e : doc.m_elements) {
    if (e->m_erased || !e->IsSelected()) continue;
    if (steps) {
      steps->NextElement();
      if (!steps->GoOn(0, 1)) return;
    }
    std::vector<std::pair<std::unique_ptr<EPath>, bool>> sources;
    Sources(e, dc, sources);
    std::vector<Built> built;
    for (std::size_t i = 0; i < sources.size(); ++i) {
      if (steps && !steps->GoOn(i, sources.size())) return;
      EPath* path = sources[i].first.get();
      const bool counter = sources[i].second;
      if (!path->m_closed && !path->EndsMeet() && path->m_kinds.size() < 3) continue;
      // The outer side of a counter is inside its contour.
      const bool out = counter ? inside : outside;
      const bool in = counter ? outside : inside;
      const int sourceTurn = path->m_orientation;
      // Each side on its own, so that the contours on the material's side
      // are known.
      for (const bool side : {false, true}) {
        if (!(side ? in : out)) continue;
        EPathArray rings;
        BuildPathContours(*path, d, !side, side, opt, rings);
        for (auto& r : rings) {
          // A result turning like its source bounds material (an outer
          // contour for the weld, turning clockwise); one turning the other
          // way, or any contour of a counter, encloses a hole.
          const bool outer = (r->m_orientation == sourceTurn) != counter;
          built.push_back({std::move(r), static_cast<int>(i), outer, side != counter});
        }
      }
    }
    if (inside) TrimInsideByCounters(built, CounterOwners(sources));
    // Both sides: the rings make a band along each outline, and the rings
    // on the material's side are the band's other edge (a hole of the band
    // round an outline, the outer edge of the band round a counter), so
    // that welding the rings keeps them.
    if (outside && inside)
      for (Built& b : built)
        if (b.inward) b.outer = !b.outer;
    for (Built& b : built) {
      EPath* r = b.path.get();
      EPath* path = sources[static_cast<std::size_t>(b.source)].first.get();
      r->SetDirection(b.outer ? 1 : 0);
      r->SetPenColor(colour, 0);
      r->m_classIndices[1] = index;
      // Hollow: the contour is a line to cut. A group's parts give the
      // pen width of what the ring goes round.
      auto* shape = dynamic_cast<EShape*>(e);
      r->SetPenWidth(shape ? shape->GetPenWidth() : path->GetPenWidth(), 0);
      r->SetBrushStyle(1, 0);
      r->RecalcBounds(1);
      CRect bounds;
      r->GetBounds(&bounds, 0);
      Grow(covered, bounds, any);
      target.push_back(std::move(b.path));
    }
  }
}

}  // namespace

COLORREF ContourColour(const ContourSettings& settings, int k) {
  const int size = static_cast<int>(settings.colours.size());
  if (size == 0) return settings.colour;
  const int count = std::max(1, settings.count);
  const int step = count > 1 ? size / (count - 1) : size;
  return settings.colours[static_cast<size_t>(std::min((k - 1) * step, size - 1))];
}

CRect ApplyContour(SDoc& doc, DocView* view, CDC* dc, const ContourSettings& s, bool final,
                   EPathArray& previewPaths, OperationProgress* progress, bool* cancelled) {
  if (cancelled) *cancelled = false;
  previewPaths.clear();
  ContourSettings settings = s;
  if (settings.cornerType > 0) settings.cornerLimit = 0;
  CRect covered = doc.GetSelectionBounds(true, 0, false);
  if (!doc.HasSelection() || settings.thickness < 0.001) return covered;
  const int stepBefore = doc.m_undoStep;
  if (final) doc.SaveSelectionForUndo(false, IDS_UNDO_CONTOUR, true);
  if (view) view->DiscardTracker();
  // Rings only outside what they go round lie right under it, above all
  // that lies under it (a plaque); rings inside it lie right above it. The
  // rest of the drawing keeps its order.
  SElem* lowest = nullptr;
  SElem* topmost = nullptr;
  int selected = 0;
  for (SElem* e : doc.m_elements)
    if (!e->m_erased && e->IsSelected()) {
      if (!lowest) lowest = e;
      topmost = e;
      ++selected;
    }
  const int n = std::max(1, settings.count);
  // The build reports its steps when asked (the final one shows its
  // progress) and may be cancelled: the drawing and its history are then
  // left as they were.
  BuildSteps shown(progress, selected);
  BuildSteps* steps = progress && shown.Open(n) ? &shown : nullptr;
  const auto stop = [&] {
    if (steps) steps->Close();
    if (doc.m_undoStep > stepBefore) doc.RevertLastStep(view);
    if (cancelled) *cancelled = true;
    return doc.GetSelectionBounds(true, 0, false);
  };
  // Nothing in the selection gives a contour (straight lines, say): the
  // drawing stays as it was, and no step is left that would undo nothing.
  const auto nothingMade = [&] {
    if (doc.m_undoStep > stepBefore) doc.RevertLastStep(view);
    return covered;
  };
  EPathArray outlines;
  if (settings.outside || settings.contourOnly) {
    const bool inside = settings.contourOnly ? false : settings.inside;
    for (int k = n; k >= 1 && !(steps && steps->Cancelled()); --k)
      BuildContourSteps(doc, settings.thickness, settings.cornerLimit, true, inside, settings.cornerType,
                        ContourColour(settings, k), k, dc, covered, final ? outlines : previewPaths, steps);
    if (steps && steps->Cancelled()) return stop();
    if (steps) steps->Close();
    if (final && outlines.empty()) return nothingMade();
    if (final) {
      WeldSelection(doc, view, dc);
      // The contours of overlapping elements merge, ring by ring.
      ElemPos at = std::find(doc.m_elements.begin(), doc.m_elements.end(), inside ? topmost : lowest);
      if (inside && at != doc.m_elements.end()) ++at;
      if (!WeldOverlappingGroups(doc, view, outlines, false, false, &at, steps ? progress : nullptr)) {
        steps = nullptr;
        return stop();
      }
    }
  } else if (settings.inside) {
    for (int k = 1; k <= n && !(steps && steps->Cancelled()); ++k)
      BuildContourSteps(doc, settings.thickness, settings.cornerLimit, false, true, settings.cornerType,
                        ContourColour(settings, k), k, dc, covered, final ? outlines : previewPaths, steps);
    if (steps && steps->Cancelled()) return stop();
    if (steps) steps->Close();
    if (final && outlines.empty()) return nothingMade();
    if (final) {
      auto at = std::find(doc.m_elements.begin(), doc.m_elements.end(), topmost);
      if (at != doc.m_elements.end()) ++at;
      for (auto& p : outlines) {
        auto* c = p.release();
        c->Select(1);
        doc.InsertElementBefore(at, c, false);
        doc.AddSelectionKind(c);
      }
    }
  }
  if (covered.left > covered.right) std::swap(covered.left, covered.right);
  if (covered.top > covered.bottom) std::swap(covered.top, covered.bottom);
  doc.InvalidateDocRect(view, covered.left, covered.top, covered.right, covered.bottom);
  return covered;
}
