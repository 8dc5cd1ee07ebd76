#include "offset/path_jitter.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include "document/doc.h"
#include "geometry/bezgen.h"
#include "geometry/settings.h"
#include "path/path.h"
#include "path/path_contours.h"

namespace {

// A draw of the shared generator, 0 to 32767.
int Draw() { return std::rand() % 32768; }

}  // namespace

void RefitAsCurves(EPath& path) {
  const int nodes = static_cast<int>(path.m_kinds.size());
  const int points = static_cast<int>(path.m_points.size());
  if (nodes - 6 <= 0 || points - 6 <= 0) return;
  auto contours = pathops::FlattenContours(path, 1.0);
  if (contours.empty()) return;
  std::vector<CPoint> trace = contours.front();
  for (std::size_t c = 1; c < contours.size(); ++c) trace.insert(trace.end(), contours[c].begin(), contours[c].end());
  path.TruncateToNode(0);
  const double tolerance = BezierFitTolerance;
  BezierFitTolerance = 445.0;
  std::vector<CPoint> fitted;
  std::vector<int> kinds;
  SBezGen().FitCurves(trace, fitted, kinds, 0);
  BezierFitTolerance = tolerance;
  std::size_t at = 0;
  for (int k : kinds) {
    if (k == 1) {
      if (at + 3 > fitted.size()) break;
      path.m_kinds.push_back(kNodeBezier);
      path.m_points.insert(path.m_points.end(), fitted.begin() + at, fitted.begin() + at + 3);
      at += 3;
    } else {
      if (at >= fitted.size()) break;
      const CPoint q = fitted[at++];
      if (!path.m_points.empty() && q == path.m_points.back()) continue;
      path.m_kinds.push_back(kNodeLine);
      path.m_points.push_back(q);
    }
  }
}

EPath* JitterPath(EPath& source, SDoc& doc) {
  // The points are taken from a copy cut into pieces of at most 1000 units,
  // so the source keeps its curves (a change there would escape the undo).
  EPath work;
  work.m_kinds = source.m_kinds;
  work.m_points = source.m_points;
  work.SplitLongSegments(1000.0);
  const std::vector<CPoint>& P = work.m_points;
  const int n = static_cast<int>(P.size());
  if (n == 0) return nullptr;
  auto scribble = std::make_unique<EPath>();
  scribble->CopyStyleFrom(&source);
  std::vector<CPoint>& N = scribble->m_points;
  N.push_back(P[0]);
  for (int i = 0; i <= n - 2;) {
    const int step = Draw() * 10 / 32767;
    N.push_back(P[i]);
    i += step;
  }
  N.push_back(P[0]);
  scribble->m_kinds.assign(1, kNodeMove);
  scribble->m_kinds.resize(N.size(), kNodeLine);
  // Each point but the last moves up and right by at most half the way to
  // the next one.
  for (std::size_t k = 0; k + 1 < N.size(); ++k) {
    const double d = std::hypot(double(N[k + 1].x - N[k].x), double(N[k + 1].y - N[k].y)) / 2.0;
    N[k].x += static_cast<int>(Draw() * d / 32767.0);
    N[k].y += static_cast<int>(Draw() * d / 32767.0);
  }
  scribble->m_closed = 0;
  scribble->RecalcBounds(0);
  // The loops go; a scribble too short to hold one stays as it is.
  EPath cleaned;
  cleaned.m_kinds = scribble->m_kinds;
  cleaned.m_points = scribble->m_points;
  if (cleaned.EraseIntersectingSections() && cleaned.m_points.size() >= 2) {
    scribble->m_kinds = cleaned.m_kinds;
    scribble->m_points = cleaned.m_points;
  }
  RefitAsCurves(*scribble);
  scribble->RecalcBounds(0);
  EPath* added = scribble.release();
  doc.AddElement(added, true);
  return added;
}
