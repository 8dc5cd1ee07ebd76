#include "path/path_range_arc.h"

#include "path/path.h"

void ReplaceRangeByArc(EPath& path, int first, int last, int direction, int nodeIndex, int insertIndex) {
  const int points = static_cast<int>(path.m_points.size());
  const int kinds = static_cast<int>(path.m_kinds.size());
  if (first < 0 || first >= last || last >= points) return;
  const int count = last - first + 1;
  // The kinds go with the points: a run that reaches past the last kind, or
  // slots that would land outside what is left, is refused.
  if (first + count > kinds) return;
  if (nodeIndex < 0 || nodeIndex > kinds - count) return;
  if (insertIndex < 0 || insertIndex > points - count) return;
  const CPoint start = path.m_points[first];
  const CPoint end = path.m_points[last];
  path.m_points.erase(path.m_points.begin() + first, path.m_points.begin() + last + 1);
  path.m_kinds.erase(path.m_kinds.begin() + first, path.m_kinds.begin() + first + count);
  path.m_kinds.insert(path.m_kinds.begin() + nodeIndex, kNodeArc);
  path.m_points.insert(path.m_points.begin() + insertIndex, {start, CPoint(direction, 0), end});
}
