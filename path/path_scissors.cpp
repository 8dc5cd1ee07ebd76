// The decorative scissor edge of a path: a chain of steps along it whose
// lengths, bulge sides and shapes (rounded bump, pointed tooth, straight)
// repeat three pattern strings.

#include <cmath>
#include <memory>

#include "elements/services.h"
#include "geometry/scalcul.h"
#include "path/path.h"

namespace {

CPoint Midpoint(CPoint a, CPoint b) { return CPoint((a.x + b.x) / 2, (a.y + b.y) / 2); }

// The apex of the half circle from p to q about their midpoint: on the left
// of the travel for side 1, on the right otherwise.
CPoint Apex(CPoint p, CPoint q, int side) {
  const CPoint m = Midpoint(p, q);
  double x = m.x, y = m.y;
  SCalcul::GetArcMidPoint(m.x, m.y, p.x, p.y, q.x, q.y, side, &x, &y);
  return CPoint(static_cast<int>(x), static_cast<int>(y));
}

void AppendBump(EPath& n, CPoint p, CPoint q, int side, char shape) {
  if (shape == '0' || shape == '2') {
    const CPoint a = Apex(p, q, side);
    if (shape == '2') {
      n.m_kinds.push_back(kNodeLine);
      n.m_points.push_back(a);
      n.m_kinds.push_back(kNodeLine);
      n.m_points.push_back(q);
    } else {
      n.m_kinds.push_back(kNodeBezier);
      n.m_points.push_back(Midpoint(p, a));
      n.m_points.push_back(Midpoint(q, a));
      n.m_points.push_back(q);
    }
  } else {
    n.m_kinds.push_back(kNodeLine);
    n.m_points.push_back(q);
  }
}

}  // namespace

int EPath::FindPointBeyond(int start, double length) const {
  const int n = static_cast<int>(m_points.size());
  if (start < 0 || start >= n) return -1;
  const CPoint s = m_points[start];
  for (int j = start; j < n; ++j)
    if (std::hypot(double(m_points[j].x - s.x), double(m_points[j].y - s.y)) > length) return j;
  return -1;
}

EPath* EPath::BuildScissorEdge(const SElemParameters& parameters) const {
  const std::string digits = parameters.text1.ToUtf8();
  const std::string sides = parameters.text2.ToUtf8();
  const std::string shapes = parameters.text3.ToUtf8();
  const std::size_t n = digits.size();
  // Without a pattern there is no step to repeat.
  if (n == 0 || sides.size() != n || shapes.size() != n) return nullptr;
  EPath c;
  c.m_kinds = m_kinds;
  c.m_points = m_points;
  c.SplitLongSegmentsByUnit();
  if (c.m_points.empty()) return nullptr;
  const double unit = parameters.value / 16.0;
  auto* out = new EPath();
  out->CopyStyleFrom(const_cast<EPath*>(this));
  out->m_kinds.assign(1, kNodeMove);
  out->m_points.assign(1, c.m_points.front());
  int side = 0;
  const int count = static_cast<int>(c.m_points.size());
  std::size_t k = 0;
  for (int i = 1; i < count - 1; ++i) {
    ++k;
    const std::size_t at = k % n;
    const CPoint p = out->m_points.back();
    const char d = digits[at];
    const double length = (d >= '0' && d <= '9' ? d - '0' : 0) * unit;
    side = sides[at] == '1' ? 1 : 0;
    const int j = c.FindPointBeyond(i, length);
    if (j < 0) break;
    const CPoint q = c.m_points[j];
    i = j;
    AppendBump(*out, p, q, side, shapes[at]);
  }
  if (m_closed) {
    AppendBump(*out, out->m_points.back(), out->m_points.front(), side, '0');
    out->m_closed = 1;
  } else {
    out->m_closed = 0;
  }
  out->RecalcBounds(1);
  return out;
}

void EPath::SetParameters(SElemParameters parameters) {
  std::unique_ptr<EPath> edge(BuildScissorEdge(parameters));
  if (!edge) return;
  if (ElemDocument* doc = GetActiveElemDocument()) {
    doc->AddElementToDocument(edge.release(), false);
    m_erased = 1;
  }
}
