/*
 * Replaces a run of straight segments by pieces fitted with SBezGen. FitTrace turns the fitter's
 * pieces into node kinds; FitPathFrom feeds it the tail of a path and splices the result back in.
 */
#include "tools/bezier_fit.h"

#include "geometry/bezgen.h"
#include "path/path.h"

bool FitTrace(std::vector<CPoint> trace, std::vector<int>& kinds, std::vector<CPoint>& points) {
  kinds.clear();
  points.clear();
  if (trace.size() < 3) return false;
  std::vector<int> fitted;
  SBezGen().FitCurves(trace, points, fitted, 0);
  // The fitter's pieces: 0 a straight segment (one point), 1 a cubic (three).
  size_t expected = 0;
  for (int k : fitted) {
    kinds.push_back(k == 1 ? kNodeBezier : kNodeLine);
    expected += k == 1 ? 3 : 1;
  }
  // Kinds and points must agree, or later nodes would read the wrong points; a mismatch gives
  // empty results.
  if (kinds.empty() || points.size() != expected) {
    kinds.clear();
    points.clear();
    return false;
  }
  return true;
}

bool FitPathFrom(EPath& path, int node, int point) {
  const int nodes = static_cast<int>(path.m_kinds.size());
  const int points = static_cast<int>(path.m_points.size());
  if (node < 1 || point < 1 || node > nodes || point > points) return false;
  if (nodes - node <= 6 || points - point <= 6) return false;
  for (int k = node; k < nodes; ++k)
    if (path.m_kinds[k] != kNodeLine) return false;
  std::vector<int> kinds;
  std::vector<CPoint> fitted;
  if (!FitTrace(std::vector<CPoint>(path.m_points.begin() + (point - 1), path.m_points.end()), kinds, fitted))
    return false;
  // Cut only after the fit succeeded, so a failure leaves the path as it was. Point `point` - 1
  // stays as the start of the first fitted piece.
  path.m_kinds.resize(static_cast<size_t>(node));
  path.m_points.resize(static_cast<size_t>(point));
  path.m_kinds.insert(path.m_kinds.end(), kinds.begin(), kinds.end());
  path.m_points.insert(path.m_points.end(), fitted.begin(), fitted.end());
  return true;
}
