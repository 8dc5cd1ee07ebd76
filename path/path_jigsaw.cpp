// The cutting lines of a jigsaw puzzle template: rows and columns of one
// wavy tab line, each the mirror image of the one before, and a frame.

#include <algorithm>
#include <cmath>

#include "path/path.h"

namespace {

// One unit of the tab line: twelve cubic curves (control 1, control 2, end)
// from (2200, 10700) along the baseline y = 10700 to x = 54720.
constexpr int kTabUnit[12][6] = {
    {4170, 9960, 6430, 10420, 8100, 11520},     {11450, 13720, 5620, 17270, 9700, 19130},
    {11180, 19800, 13050, 19800, 14620, 19510}, {20270, 18440, 16930, 15090, 17440, 12990},
    {17620, 12280, 18260, 11890, 18900, 11660}, {23540, 9960, 30440, 14180, 35230, 11760},
    {38520, 10100, 33110, 6960, 36830, 4710},   {38220, 3870, 40050, 3700, 41640, 3820},
    {43470, 3960, 45690, 5000, 45400, 7210},    {45260, 8300, 44380, 9420, 44630, 10540},
    {44870, 11570, 46080, 12050, 46970, 12350}, {49110, 13060, 51460, 12630, 54720, 10700}};

// Bounds as (left, bottom, right, top) with y up.
struct Box {
  int left, bottom, right, top;
};

Box BoundsOf(EPath& p) {
  p.RecalcBounds(1);
  CRect r;
  p.GetBounds(&r, FALSE);
  return {std::min(ElemLeft(r), ElemRight(r)), std::min(ElemBottom(r), ElemTop(r)),
          std::max(ElemLeft(r), ElemRight(r)), std::max(ElemBottom(r), ElemTop(r))};
}

EPath* CopyOf(const EPath& p) {
  auto* c = new EPath();
  c->m_kinds = p.m_kinds;
  c->m_points = p.m_points;
  c->m_closed = p.m_closed;
  c->RecalcBounds(1);
  return c;
}

}  // namespace

void EPath::BuildJigsawLines(int across, int down, CRect target, std::vector<EPath*>& lines) {
  const int a = std::max(1, across / 2);
  const int b = std::max(1, down / 2);
  m_kinds.assign(1, kNodeMove);
  m_points.assign(1, CPoint(2200, 10700));
  m_closed = 0;
  int step = 0;
  for (int k = 0; k < a; ++k) {
    for (const auto& n : kTabUnit) {
      m_kinds.push_back(kNodeBezier);
      for (int j = 0; j < 6; j += 2) m_points.emplace_back(n[j] + k * step, n[j + 1]);
    }
    if (k == 0) {
      const Box unit = BoundsOf(*this);
      step = unit.right - unit.left;
    }
  }
  const int spacing = static_cast<int>(step / 1.25);
  const Box line = BoundsOf(*this);
  Move(line.left, line.top, 0, line.top - line.bottom);
  RecalcBounds(1);
  std::vector<EPath*> made;
  EPath c;
  c.m_kinds = m_kinds;
  c.m_points = m_points;
  made.push_back(CopyOf(c));

  // Row lines: each the mirror image of the one before, one spacing higher.
  // The first mirror line is the tab line's bottom edge before its move.
  int mirrorLeft = line.left, mirrorRight = line.right, mirrorY = line.bottom;
  for (int i = 0; i < 2 * a - 2; ++i) {
    c.Mirror(mirrorLeft, mirrorY, mirrorRight, mirrorY, 0, spacing);
    const Box box = BoundsOf(c);
    made.push_back(CopyOf(c));
    mirrorLeft = box.left;
    mirrorRight = box.right;
    mirrorY = box.bottom;
  }

  // Column lines: the line turned upright, then mirror images across their
  // own left edge, one spacing to the right each time.
  Box box = BoundsOf(c);
  c.Move(box.left, box.top, 0, 0);
  c.Rotate(0, 0, std::acos(-1.0) / 2);
  c.Move(0, 0, 16680, -12320);
  made.push_back(CopyOf(c));
  for (int i = 0; i < 2 * b - 2; ++i) {
    c.Move(0, 0, spacing, 0);
    box = BoundsOf(c);
    c.Mirror(box.left, box.bottom, box.left, box.top, 0, 0);
    made.push_back(CopyOf(c));
  }

  // The frame around everything, then the whole stretched to the target.
  Box all = BoundsOf(*made.front());
  for (EPath* p : made) {
    const Box q = BoundsOf(*p);
    all = {std::min(all.left, q.left), std::min(all.bottom, q.bottom), std::max(all.right, q.right),
           std::max(all.top, q.top)};
  }
  auto* frame = new EPath(ElemRect(all.left, all.bottom, all.right, all.top));
  frame->m_closed = 1;
  frame->RecalcBounds(1);
  made.push_back(frame);

  const int tl = std::min(ElemLeft(target), ElemRight(target));
  const int tr = std::max(ElemLeft(target), ElemRight(target));
  const int tb = std::min(ElemBottom(target), ElemTop(target));
  const int tt = std::max(ElemBottom(target), ElemTop(target));
  const double sx = all.right > all.left ? static_cast<double>(tr - tl) / (all.right - all.left) : 1.0;
  const double sy = all.top > all.bottom ? static_cast<double>(tt - tb) / (all.top - all.bottom) : 1.0;
  for (EPath* p : made) {
    for (CPoint& pt : p->m_points) {
      pt.x = tl + static_cast<int>(std::lround((pt.x - all.left) * sx));
      pt.y = tb + static_cast<int>(std::lround((pt.y - all.bottom) * sy));
    }
    p->RecalcBounds(1);
    lines.push_back(p);
  }
}
