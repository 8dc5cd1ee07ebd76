// Finding the crossings among many segments without testing every pair.
//
// The segments are binned into the cells of a sparse grid whose cell size
// follows the segments' own lengths (only occupied cells exist, found by
// sorting cell keys), and only segments sharing a cell are compared, with the
// exact predicates of exact.h. The result lists each crossing pair once, in
// increasing (first, second) order, which is the order a plain double loop
// over the segments would find them in.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "offset/exact.h"

namespace offsetcore {

struct CrossingPair {
  int first = 0;   // the smaller segment index
  int second = 0;  // the larger one
  bool operator==(const CrossingPair& o) const { return first == o.first && second == o.second; }
  bool operator<(const CrossingPair& o) const {
    return first != o.first ? first < o.first : second < o.second;
  }
};

struct CrossingSearch {
  std::vector<CrossingPair> crossings;
  // Segments that touch (an end on the other, or overlapping along a line)
  // without crossing: the input is not in general position.
  bool degenerate = false;
};

// Segment k runs from a[k] to b[k]. skip(i, j), i < j, excludes a pair from
// the search (neighbours along a contour, pairs of one operand, ...).
CrossingSearch FindCrossings(const std::vector<FPoint>& a, const std::vector<FPoint>& b,
                             const std::function<bool(int, int)>& skip);

// One closed polygon: segment k runs from ring[k] to ring[k + 1], the last
// one back to ring[0].
CrossingSearch FindCrossings(const std::vector<FPoint>& ring, const std::function<bool(int, int)>& skip);

// Closed contours one after another: contour c holds the points
// points[first[c] .. first[c + 1]), and segment k runs from points[k] to the
// next point of its contour (contourOf[k]), the last one back to the first.
// Neighbouring segments of a contour are never compared; skip (may be empty)
// excludes further pairs.
struct ClosedContours {
  const std::vector<FPoint>* points = nullptr;
  const std::vector<int>* first = nullptr;
  const std::vector<int>* contourOf = nullptr;
};
CrossingSearch FindCrossings(const ClosedContours& contours, const std::function<bool(int, int)>& skip);

// Sorts 64-bit keys with their payloads (least significant digit first).
void RadixSortKeys(std::vector<std::pair<std::uint64_t, std::uint32_t>>& v);

}  // namespace offsetcore
