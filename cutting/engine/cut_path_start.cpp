// Where the knife starts on a closed path: the start moves to the node whose
// direction of travel is nearest a wanted direction, the path is reversed
// when the opposite direction fits at least as well, and on a straight
// segment the cut starts a short distance before the segment's end, so that
// it begins on a straight run in a known direction.
//
// These work on the node-kind and point arrays and the closed flag only, the
// same arrays the path element holds, so they can move to the path element
// as they stand: EndsMeet, MoveStartToNode and SetStartByAngle use nothing
// but the arrays, Reverse and SCalcul.
#include <cmath>
#include <cstdlib>

#include "cutting/engine/cut_path.h"
#include "geometry/scalcul.h"

namespace cutting {

bool CutPath::EndsMeet() {
  if (kinds.size() < 2 || points.size() < 2) return false;
  if (kinds.size() == 2 && kinds[1] == kLine) return false;
  CPoint& first = points.front();
  const CPoint& last = points.back();
  if (std::abs(last.x - first.x) + std::abs(last.y - first.y) <= 19) first = last;
  return first == last;
}

bool CutPath::MoveStartToNode(int node) {
  const int count = static_cast<int>(kinds.size());
  if (!closed || node <= 0 || node >= count || !IsConsistent() || kinds[0] != kMove) return false;
  for (int i = 1; i < count; ++i)
    if (kinds[static_cast<size_t>(i)] == kMove) return false;  // one contour only
  // First point index of every node.
  std::vector<size_t> first(static_cast<size_t>(count) + 1, 0);
  for (int i = 0; i < count; ++i)
    first[static_cast<size_t>(i) + 1] = first[static_cast<size_t>(i)] + static_cast<size_t>(PointsOf(kinds[static_cast<size_t>(i)]));
  const size_t used = first[static_cast<size_t>(count)];
  const size_t startOfNode = first[static_cast<size_t>(node)];  // its start is the point before
  std::vector<int> nk{kMove};
  std::vector<CPoint> np{points[startOfNode - 1]};
  nk.insert(nk.end(), kinds.begin() + node, kinds.end());
  np.insert(np.end(), points.begin() + static_cast<long>(startOfNode), points.begin() + static_cast<long>(used));
  nk.insert(nk.end(), kinds.begin() + 1, kinds.begin() + node);
  np.insert(np.end(), points.begin() + 1, points.begin() + static_cast<long>(startOfNode));
  kinds = std::move(nk);
  points = std::move(np);
  return true;
}

namespace {
// Direction from a to b in degrees, [0, 360).
double Heading(CPoint a, CPoint b) {
  return SCalcul::RadToDeg(SCalcul::GetAngle(a.x, a.y, b.x, b.y));
}
}  // namespace

int CutPath::SetStartByAngle(double angleDegrees, int reverse) {
  for (size_t i = 1; i < kinds.size(); ++i)
    if (kinds[i] == kMove) return -1;  // several contours: no single start
  if (!EndsMeet()) return -1;
  closed = true;
  if (!IsConsistent()) return 0;
  const double A = angleDegrees;
  const double B = (static_cast<int>(angleDegrees) + 180) % 360;
  double best = 9999, bestOpposite = 99999;
  int bestNode = 0;
  size_t bestEnd = 0;
  bool bestIsLine = false;
  CPoint current = points.empty() ? CPoint() : points.front();
  size_t j = 0;
  // One candidate direction a of node i: a line qualifies only when longer
  // than 50 units; all comparisons are strict, so the first of equals wins.
  auto test = [&](double a, bool qualifies, int i, bool isLine, size_t end) {
    if (!qualifies) return;
    const double d = SCalcul::AngleDifferenceDeg(a, A);
    if (d < best) {
      best = d;
      bestNode = i;
      bestIsLine = isLine;
      bestEnd = end;
    }
    const double o = SCalcul::AngleDifferenceDeg(a, B);
    if (o < bestOpposite) bestOpposite = o;
  };
  for (size_t i = 0; i < kinds.size(); ++i) {
    const int node = static_cast<int>(i);
    switch (kinds[i]) {
      case kMove:
        current = points.front();
        j += 1;
        break;
      case kLine: {
        const CPoint end = points[j];
        const double length = SCalcul::Distance(current.x, current.y, end.x, end.y);
        test(Heading(current, end), length > 50, node, true, j);
        current = end;
        j += 1;
        break;
      }
      case kCubic:
        // The heading towards the second control point stands for the curve.
        test(Heading(current, points[j + 1]), true, node, false, 0);
        current = points[j + 2];
        j += 3;
        break;
      case kArc: {
        // Direction of travel at the arc's start: a quarter turn from the
        // radius, with the angle (direction 0) or against it (direction 1).
        const CPoint centre = points[j];
        if (centre != current) {
          const double radial = Heading(centre, current);
          const double turn = points[j + 1].x == 1 ? -90.0 : 90.0;
          test(std::fmod(radial + turn + 360.0, 360.0), true, node, false, 0);
        }
        current = points[j + 2];
        j += 3;
        break;
      }
      case kQuad:
        current = points[j + 1];
        j += 2;
        break;
      default:
        break;
    }
  }
  if (reverse && bestOpposite <= best) {
    Reverse();
    return SetStartByAngle(angleDegrees, 0);
  }
  if (bestNode <= 0) return bestNode;
  if (bestIsLine) {
    const CPoint from = points[bestEnd - 1], to = points[bestEnd];
    const double length = SCalcul::Distance(from.x, from.y, to.x, to.y);
    const double back = length > 200 ? 200 : length / 2;
    if (back > 0) {
      CPoint q = to;
      SCalcul::ExtendSegment(from.x, from.y, &q, -back);
      points.insert(points.begin() + static_cast<long>(bestEnd), q);
      kinds.insert(kinds.begin() + bestNode, kLine);
      MoveStartToNode(bestNode + 1);
      return bestNode;
    }
  }
  MoveStartToNode(bestNode);
  return bestNode;
}

}  // namespace cutting
