#include "tools/effects/tool_distortion.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <typeinfo>
#include <vector>

#include "document/doc.h"
#include "elements/elem.h"
#include "geometry/helpers.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "path/path_draw.h"
#include "platform/exceptions.h"
#include "platform/gfx/drawing_threads.h"
#include "view/view.h"

namespace {

// Every third (or sixth) of a difference is the truncated quotient times k,
// not the truncated quotient of k times the difference.
CPoint Third(CPoint a, CPoint b, int k) {
  return CPoint(a.x + k * ((b.x - a.x) / 3), a.y + k * ((b.y - a.y) / 3));
}

// The position of a fraction along one side: (point − low edge) / length,
// signed, so that a point before the low edge is extrapolated on that side.
// A side of zero length maps every point to 0.
double SideFraction(int value, int low, int high) {
  const long long length = static_cast<long long>(high) - low;
  if (length == 0) return 0.0;
  return static_cast<double>(static_cast<long long>(value) - low) / static_cast<double>(length);
}

}  // namespace

SToolDistortion::SToolDistortion() : STool(kToolDistortion) {}

SToolDistortion& DistortionTool() {
  static SToolDistortion& tool = [] () -> SToolDistortion& {
    static SToolDistortion t;
    SetToolOverlay(kToolDistortion, [](SView* view, CDC* dc) { t.DrawEnvelope(view, dc, 0); });
    return t;
  }();
  return tool;
}

SToolDistortion::DBox& SToolDistortion::Box(int i) {
  if (i < 0 || i >= static_cast<int>(m_boxes.size())) throw CInvalidArgException();
  return m_boxes[static_cast<size_t>(i)];
}

const SToolDistortion::DBox& SToolDistortion::Box(int i) const {
  if (i < 0 || i >= static_cast<int>(m_boxes.size())) throw CInvalidArgException();
  return m_boxes[static_cast<size_t>(i)];
}

// ---------------------------------------------------------------------------
// Lattice of four boxes

CPoint SToolDistortion::Lattice(int row, int col) const {
  const int b = (row > 3 ? 2 : 0) + (col > 3 ? 1 : 0);
  const DBox& box = Box(b);
  return box.G(row - 3 * (b / 2), col - 3 * (b % 2));
}

void SToolDistortion::SetLattice(int row, int col, CPoint p) {
  for (int b = 0; b < 4; ++b) {
    const int r = row - 3 * (b / 2), c = col - 3 * (b % 2);
    if (r >= 0 && r <= 3 && c >= 0 && c <= 3) Box(b).G(r, c) = p;
  }
}

// ---------------------------------------------------------------------------
// Grid rules

void SToolDistortion::StraightenEdges() {
  if (!m_curvedEdges) {
    // Inner points of the edge from G(r1, c1) to G(r2, c2) of box b, at one
    // and two thirds measured from the first anchor.
    auto edge = [this](int b, int r1, int c1, int r2, int c2, int ra, int ca, int rb, int cb) {
      DBox& box = Box(b);
      const CPoint a = box.G(r1, c1), z = box.G(r2, c2);
      box.G(ra, ca) = Third(a, z, 1);
      box.G(rb, cb) = Third(a, z, 2);
    };
    auto row0 = [&](int b) { edge(b, 0, 0, 0, 3, 0, 1, 0, 2); };
    auto col3 = [&](int b) { edge(b, 0, 3, 3, 3, 1, 3, 2, 3); };
    auto row3 = [&](int b) { edge(b, 3, 3, 3, 0, 3, 2, 3, 1); };
    auto col0 = [&](int b) { edge(b, 3, 0, 0, 0, 2, 0, 1, 0); };
    if (!m_eightPoints) {
      row0(0);
      col3(0);
      row3(0);
      col0(0);
    } else {
      row0(0);
      col0(0);
      row0(1);
      col3(1);
      row3(2);
      col0(2);
      col3(3);
      row3(3);
    }
  }
  RecomputeInterior();
}

void SToolDistortion::RecomputeInterior() {
  if (!m_eightPoints) {
    DBox& box = Box(0);
    for (int r = 1; r <= 2; ++r) {
      const int x0 = box.G(r, 0).x, d = (box.G(r, 3).x - x0) / 3;
      box.G(r, 1).x = x0 + d;
      box.G(r, 2).x = x0 + 2 * d;
    }
    for (int c = 1; c <= 2; ++c) {
      const int y0 = box.G(0, c).y, d = (box.G(3, c).y - y0) / 3;
      box.G(1, c).y = y0 + d;
      box.G(2, c).y = y0 + 2 * d;
    }
    return;
  }
  // Every formula reads only the outer border, which this loop never writes.
  for (int row = 1; row <= 5; ++row)
    for (int col = 1; col <= 5; ++col) {
      const CPoint left = Lattice(row, 0), right = Lattice(row, 6);
      const CPoint low = Lattice(0, col), high = Lattice(6, col);
      SetLattice(row, col,
                 CPoint(left.x + col * ((right.x - left.x) / 6), low.y + row * ((high.y - low.y) / 6)));
    }
}

// ---------------------------------------------------------------------------
// Rest layouts

void SToolDistortion::LayStartBoxes(int l, int t, int r, int b) {
  m_boxes.assign(4, DBox{});
  DBox& box = m_boxes[0];
  const int sx = (r - l) / 3, sy = (b - t) / 3;
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      box.G(row, col) = CPoint(col == 3 ? r : l + col * sx, row == 3 ? b : t + row * sy);
  box.left = l;
  box.top = t;
  box.right = r;
  box.bottom = b;
}

void SToolDistortion::LayRoundedGrid(DBox& box) {
  const int l = box.left, t = box.top, r = box.right, b = box.bottom;
  const double w = std::abs(static_cast<double>(l) - r), h = std::abs(static_cast<double>(t) - b);
  for (int row = 0; row < 4; ++row)
    for (int col = 0; col < 4; ++col)
      box.G(row, col) = CPoint(col == 3 ? r : l + SCalcul::Round(col * (w / 3)),
                               row == 3 ? b : t + SCalcul::Round(row * (h / 3)));
}

void SToolDistortion::LayRestLattice(int l, int t, int r, int b) {
  if (m_boxes.size() < 4) throw CInvalidArgException();
  const double w = std::abs(static_cast<double>(l) - r), h = std::abs(static_cast<double>(t) - b);
  auto x = [&](int k) { return k == 6 ? r : l + SCalcul::Round(k * (w / 6)); };
  auto y = [&](int k) { return k == 6 ? b : t + SCalcul::Round(k * (h / 6)); };
  for (int row = 0; row <= 6; ++row)
    for (int col = 0; col <= 6; ++col) SetLattice(row, col, CPoint(x(col), y(row)));
  for (int i = 0; i < 4; ++i) {
    DBox& box = m_boxes[static_cast<size_t>(i)];
    const int c0 = 3 * (i % 2), r0 = 3 * (i / 2);
    box.left = x(c0);
    box.top = y(r0);
    box.right = x(c0 + 3);
    box.bottom = y(r0 + 3);
  }
}

// ---------------------------------------------------------------------------
// Warp

int SToolDistortion::FindBox(int x, int y) const {
  if (!m_eightPoints) return 0;
  for (int i = 0; i < static_cast<int>(m_boxes.size()); ++i) {
    const DBox& box = m_boxes[static_cast<size_t>(i)];
    CRect rc(box.left, box.top, box.right, box.bottom);
    rc.NormalizeRect();
    if (rc.PtInRect(CPoint(x, y))) return i;
    switch (i) {
      case 0:
        if (y <= rc.bottom && x <= rc.right) return 0;
        break;
      case 1:
        if (y <= rc.bottom && x >= rc.left) return 1;
        break;
      case 2:
        if (y >= rc.top && x <= rc.right) return 2;
        break;
      case 3:
        if (y >= rc.top && x >= rc.left) return 3;
        break;
      default:
        break;
    }
  }
  return 0;
}

void SToolDistortion::WarpPoint(int boxIndex, int x, int y, CPoint* out) const {
  const DBox& box = Box(boxIndex);
  // The patch point vr · M · G · Mᵀ · ucol, with vr = (1, v, v², v³) and
  // ucol its counterpart in u, M the cubic Bézier basis
  //   ( 1  0  0  0 / -3  3  0  0 / 3 -6  3  0 / -1  3 -3  1 ),
  // evaluated term by term in that order: each sum runs over its terms in
  // turn from 0. The basis' zeros are left out (adding a zero product to a
  // sum changes nothing but the sign of a zero, which no later step turns
  // into anything else) and its ones are not multiplied by; every other
  // product and sum is the one of the full evaluation, so the results are
  // too. x and y go side by side, each lane computing as alone.
  const double u = SideFraction(x, box.left, box.right);
  const double v = SideFraction(y, box.top, box.bottom);
  const double u2 = u * u, u3 = u2 * u;
  const double v2 = v * v, v3 = v2 * v;
  // Mᵀ · ucol.
  const double t0 = ((1.0 + -3.0 * u) + 3.0 * u2) + -1.0 * u3;
  const double t1 = (3.0 * u + -6.0 * u2) + 3.0 * u3;
  const double t2 = 3.0 * u2 + -3.0 * u3;
  const double t3 = u3;
  typedef double Pair __attribute__((vector_size(16)));
  const auto pairOf = [](const CPoint& p) { return Pair{static_cast<double>(p.x), static_cast<double>(p.y)}; };
  // G · t, both coordinates.
  Pair g[4];
  for (int r = 0; r < 4; ++r) {
    const CPoint* row = box.points + 4 * r;
    g[r] = ((pairOf(row[0]) * t0 + pairOf(row[1]) * t1) + pairOf(row[2]) * t2) + pairOf(row[3]) * t3;
  }
  // Rows of M · G · t.
  const Pair m0 = g[0];
  const Pair m1 = -3.0 * g[0] + 3.0 * g[1];
  const Pair m2 = (3.0 * g[0] + -6.0 * g[1]) + 3.0 * g[2];
  const Pair m3 = ((-1.0 * g[0] + 3.0 * g[1]) + -3.0 * g[2]) + g[3];
  const Pair w = ((m0 + v * m1) + v2 * m2) + v3 * m3;
  out->x = static_cast<int>(std::floor(w[0] + 0.5));
  out->y = static_cast<int>(std::floor(w[1] + 0.5));
}

// ---------------------------------------------------------------------------
// Handles

CPoint SToolDistortion::NearerPoint(CPoint* out, int x, int y, int ax, int ay, int bx, int by) {
  if (SCalcul::Distance(x, y, ax, ay) <= SCalcul::Distance(x, y, bx, by))
    *out = CPoint(ax, ay);
  else
    *out = CPoint(bx, by);
  return *out;
}

DistortionGridPos SToolDistortion::HitHandle(DistortionGridPos* out, const ElemView* view, int x, int y) {
  *out = DistortionGridPos{};
  m_selectedBox = -1;
  const CPoint mouse(x, y);
  auto dev = [&](int b, int r, int c) {
    const CPoint p = Box(b).G(r, c);
    return view->DocToDev(p.x, p.y);
  };

  struct Pos {
    int box, row, col;
  };
  static constexpr Pos kOneBox[] = {{0, 0, 0}, {0, 0, 3}, {0, 3, 0}, {0, 3, 3}};
  static constexpr Pos kFourBoxes[] = {{0, 0, 0}, {0, 0, 3}, {0, 3, 0}, {1, 0, 0}, {1, 0, 3}, {1, 3, 3},
                                       {2, 0, 0}, {2, 3, 0}, {2, 3, 3}, {3, 0, 3}, {3, 3, 0}, {3, 3, 3}};
  if (!m_eightPoints) m_selectedBox = 0;
  const Pos* begin = m_eightPoints ? kFourBoxes : kOneBox;
  const Pos* end = m_eightPoints ? std::end(kFourBoxes) : std::end(kOneBox);
  for (const Pos* p = begin; p != end; ++p) {
    const CPoint d = dev(p->box, p->row, p->col);
    CRect square(d.x - 4, d.y - 4, d.x + 4, d.y + 4);
    square.NormalizeRect();
    if (square.PtInRect(mouse)) {
      *out = DistortionGridPos{p->row, p->col};
      m_selectedBox = p->box;
      m_anchor = 1;
      return *out;
    }
  }
  if (!m_curvedEdges) return *out;

  // Outer edges once around the envelope: box and the grid positions of the
  // four points, the two inner ones second and third.
  struct Edge {
    int box;
    Pos pts[4];
  };
  static constexpr Edge kOneBoxEdges[] = {
      {0, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}},
      {0, {{0, 0, 3}, {0, 1, 3}, {0, 2, 3}, {0, 3, 3}}},
      {0, {{0, 3, 3}, {0, 3, 2}, {0, 3, 1}, {0, 3, 0}}},
      {0, {{0, 3, 0}, {0, 2, 0}, {0, 1, 0}, {0, 0, 0}}},
  };
  static constexpr Edge kFourBoxEdges[] = {
      {0, {{0, 0, 0}, {0, 0, 1}, {0, 0, 2}, {0, 0, 3}}}, {1, {{1, 0, 0}, {1, 0, 1}, {1, 0, 2}, {1, 0, 3}}},
      {1, {{1, 0, 3}, {1, 1, 3}, {1, 2, 3}, {1, 3, 3}}}, {3, {{3, 0, 3}, {3, 1, 3}, {3, 2, 3}, {3, 3, 3}}},
      {3, {{3, 3, 3}, {3, 3, 2}, {3, 3, 1}, {3, 3, 0}}}, {2, {{2, 3, 3}, {2, 3, 2}, {2, 3, 1}, {2, 3, 0}}},
      {2, {{2, 3, 0}, {2, 2, 0}, {2, 1, 0}, {2, 0, 0}}}, {0, {{0, 3, 0}, {0, 2, 0}, {0, 1, 0}, {0, 0, 0}}},
  };
  const Edge* eb = m_eightPoints ? kFourBoxEdges : kOneBoxEdges;
  const Edge* ee = m_eightPoints ? std::end(kFourBoxEdges) : std::end(kOneBoxEdges);
  for (const Edge* e = eb; e != ee; ++e) {
    CPoint ctrl[4];
    for (int i = 0; i < 4; ++i) ctrl[i] = dev(e->pts[i].box, e->pts[i].row, e->pts[i].col);
    if (!IsPointNearBezier(x, y, ctrl, 3)) continue;
    m_selectedBox = e->box;
    CPoint chosen;
    NearerPoint(&chosen, x, y, ctrl[1].x, ctrl[1].y, ctrl[2].x, ctrl[2].y);
    const Pos& p = (chosen == ctrl[1]) ? e->pts[1] : e->pts[2];
    *out = DistortionGridPos{p.row, p.col};
    m_anchor = 0;
    return *out;
  }
  return *out;
}

// ---------------------------------------------------------------------------
// Presets, point count, applying

DistortionGridPos SToolDistortion::RingPosition(int ring, bool eight) {
  if (!eight) {
    if (ring < 0 || ring > 11) return {};
    if (ring <= 3) return {0, ring};
    if (ring >= 8) return {3, ring - 8};
    return {1 + (ring - 4) / 2, (ring % 2) ? 3 : 0};
  }
  if (ring < 0 || ring > 23) return {};
  if (ring <= 6) return {0, ring};
  if (ring >= 17) return {6, ring - 17};
  return {1 + (ring - 7) / 2, (ring % 2) ? 0 : 6};
}

void SToolDistortion::WholeSource(int* l, int* t, int* r, int* b) const {
  const DBox& first = Box(0);
  const DBox& last = m_eightPoints ? Box(3) : first;
  *l = first.left;
  *t = first.top;
  *r = last.right;
  *b = last.bottom;
}

void SToolDistortion::SetEightPoints(int eight) {
  if (m_eightPoints && eight == 0) {
    m_eightPoints = 0;
    DBox& box = Box(0);
    const int l = box.left, t = box.top, r = Box(3).right, b = Box(3).bottom;
    const double w = std::abs(static_cast<double>(l) - r), h = std::abs(static_cast<double>(t) - b);
    box.right = r;
    box.bottom = b;
    LayRoundedGrid(box);
    box.right = l + SCalcul::Round(3 * (w / 3));
    box.bottom = t + SCalcul::Round(3 * (h / 3));
  } else if (!m_eightPoints && eight == 1) {
    const DBox& box = Box(0);
    const int l = box.left, t = box.top, r = box.right, b = box.bottom;
    m_eightPoints = 1;
    LayRestLattice(l, t, r, b);
  }
}

void SToolDistortion::ApplyPreset(SView* view, const DistortionOffsets& record) {
  int l, t, r, b;
  WholeSource(&l, &t, &r, &b);
  const int w = std::abs(l - r), h = std::abs(t - b);
  auto offset = [&](int ring) {
    const auto [dx, dy] = record.pairs[ring];
    return CPoint(dx != 0 ? w / dx : 0, dy != 0 ? h / dy : 0);
  };
  if (!m_eightPoints) {
    DBox& box = Box(0);
    LayRoundedGrid(box);
    for (int ring = 0; ring < 12; ++ring) {
      const DistortionGridPos p = RingPosition(ring, false);
      const CPoint d = offset(ring);
      box.G(p.row, p.col).Offset(d.x, d.y);
    }
  } else {
    LayRestLattice(l, t, r, b);
    for (int ring = 0; ring < 24; ++ring) {
      const DistortionGridPos p = RingPosition(ring, true);
      const CPoint d = offset(ring);
      const CPoint at = Lattice(p.row, p.col);
      SetLattice(p.row, p.col, CPoint(at.x + d.x, at.y + d.y));
    }
  }
  if (m_curvedEdges)
    RecomputeInterior();
  else
    StraightenEdges();
  ApplyToSelection(view);
}

CRect SToolDistortion::GridHull() const {
  if (m_boxes.empty()) return CRect();
  const int count = m_eightPoints ? 4 : 1;
  CPoint lo = m_boxes[0].points[0], hi = lo;
  for (int b = 0; b < count && b < static_cast<int>(m_boxes.size()); ++b)
    for (const CPoint& p : m_boxes[static_cast<size_t>(b)].points) {
      lo.x = std::min(lo.x, p.x);
      lo.y = std::min(lo.y, p.y);
      hi.x = std::max(hi.x, p.x);
      hi.y = std::max(hi.y, p.y);
    }
  return CRect(lo.x, lo.y, hi.x, hi.y);
}

void SToolDistortion::ApplyToSelection(SView* view) {
  if (m_suspended || view == nullptr || view->GetDocument() == nullptr) return;
  SElemList& elements = view->GetDocument()->m_elements;
  // What changes on screen, in client pixels: each bent path where it was
  // and where it is now, with its open-end rings, node marks and direction
  // marks around it.
  constexpr int kElementMargin = 12;
  constexpr int kEnvelopeMargin = 8;  // the anchor squares and the dashed pen
  bool whole = view->StartNumbersShown();
  CRect damage;
  auto join = [](CRect& to, const CRect& d) {
    if (to.IsRectEmpty())
      to = d;
    else
      to.UnionRect(to, d);
  };
  auto addTo = [&](CRect& to, const CRect& docRect, int margin) {
    CRect d = view->DocToDevRect(docRect.left, docRect.top, docRect.right, docRect.bottom);
    d.NormalizeRect();
    d.InflateRect(margin, margin);
    join(to, d);
  };
  auto bounds = [](SElem* e) {
    CRect b;
    e->GetBounds(&b, 1);
    b.NormalizeRect();
    b.InflateRect(2, 2);
    return b;
  };
  std::vector<SElem*> paths;
  for (SElem* e : elements) {
    if (e == nullptr || e->m_erased || !e->IsSelected()) continue;
    if (e->IsPath()) {
      paths.push_back(e);
    } else if (e->IsEllipse() || e->IsCircle() || e->IsPicture() || e->IsTextLine()) {
      // Their bent copies are drawn with the envelope.
      e->ApplyDistortion(this, 0);
      whole = true;
    }
  }
  // Each path is warped from its own source alone, so large selections are
  // warped in blocks on the drawing threads. Each block gathers the damage
  // of its paths (where each was and where it is now); the blocks' damage is
  // joined after, in block order.
  const int count = static_cast<int>(paths.size());
  // The repaint that follows draws every bent path in sight from its device
  // outline: each is built here with the warp, on the drawing threads too.
  const CRect client = view->VisibleDeviceArea();
  // What the warp reads of a path is asked of the memory a few paths ahead,
  // within the block (the paths of other blocks are changing on other
  // threads): the element eight ahead, then what PrefetchDistortion reads
  // in its steps.
  constexpr int kAhead[4] = {8, 4, 2, 1};
  auto warpRange = [&](int from, int to, CRect& blockDamage) {
    for (int i = from; i < to; ++i) {
      if (i + kAhead[0] < to) {
        const SElem* ahead = paths[static_cast<size_t>(i + kAhead[0])];
        __builtin_prefetch(ahead);
        __builtin_prefetch(&ahead->m_distortionSources);
        __builtin_prefetch(&ahead->m_distortionWork);
        __builtin_prefetch(&ahead->m_bounds);
      }
      for (int step = 1; step < 4; ++step) {
        if (i + kAhead[step] >= to) continue;
        const SElem* ahead = paths[static_cast<size_t>(i + kAhead[step])];
        if (typeid(*ahead) == typeid(EPath)) PrefetchDistortion(*static_cast<const EPath*>(ahead), step);
      }
      SElem* e = paths[static_cast<size_t>(i)];
      addTo(blockDamage, bounds(e), kElementMargin);
      e->ApplyDistortion(this, 0);
      CRect now;
      addTo(now, bounds(e), kElementMargin);
      join(blockDamage, now);
      if (CRect shown; shown.IntersectRect(now, client)) PrepareScreenOutline(*static_cast<EPath*>(e), view);
    }
  };
  constexpr int kPathsPerBlock = 256;
  if (count >= 2 * kPathsPerBlock) {
    const int blocks = (count + kPathsPerBlock - 1) / kPathsPerBlock;
    std::vector<CRect> blockDamage(static_cast<size_t>(blocks));
    RunOnDrawingThreads(blocks, [&](int b) {
      warpRange(b * kPathsPerBlock, std::min(count, (b + 1) * kPathsPerBlock), blockDamage[static_cast<size_t>(b)]);
    });
    for (const CRect& d : blockDamage) join(damage, d);
  } else {
    warpRange(0, count, damage);
  }
  if (!m_shownEnvelope.IsRectNull()) addTo(damage, m_shownEnvelope, kEnvelopeMargin);
  addTo(damage, GridHull(), kEnvelopeMargin);
  // One repaint for the whole selection, not one per element.
  if (elements.empty()) return;
  if (whole)
    view->InvalidateArea(nullptr, TRUE);
  else
    view->InvalidateArea(&damage, TRUE);
}
