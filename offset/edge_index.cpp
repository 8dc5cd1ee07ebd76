/*
 * Sorts segments into horizontal bands so that a query visits only those near its height or box.
 * Build picks a band height from the segments' extents, enters each segment in every band its
 * y-range meets, then sorts each band by least x. The bounds are copied, so changed coordinates
 * need a new Build.
 */
#include "offset/edge_index.h"

#include <algorithm>
#include <cmath>

namespace offsetcore {

void SegmentBands::Build(const std::vector<double>& x0, const std::vector<double>& y0,
                         const std::vector<double>& x1, const std::vector<double>& y1) {
  count_ = static_cast<int>(std::min({x0.size(), y0.size(), x1.size(), y1.size()}));
  xmin_.resize(count_);
  xmax_.resize(count_);
  ymin_.resize(count_);
  ymax_.resize(count_);
  if (count_ == 0) {
    bands_ = 0;
    start_.assign(1, 0);
    ids_.clear();
    maxWidth_.clear();
    return;
  }
  double lo = y0[0], hi = y0[0], heightSum = 0.0;
  for (int k = 0; k < count_; ++k) {
    xmin_[k] = std::min(x0[k], x1[k]);
    xmax_[k] = std::max(x0[k], x1[k]);
    ymin_[k] = std::min(y0[k], y1[k]);
    ymax_[k] = std::max(y0[k], y1[k]);
    lo = std::min(lo, ymin_[k]);
    hi = std::max(hi, ymax_[k]);
    heightSum += std::max(ymax_[k] - ymin_[k], xmax_[k] - xmin_[k]);
  }
  // Bands about as high as two segments are long, at most one per segment.
  const double span = std::max(hi - lo, 1e-9);
  // Four segments of extent 10 over a span of 100 give max(20, 25) = 25, hence 4 bands.
  double h = std::max(2.0 * heightSum / count_, span / std::max(count_, 1));
  h = std::max(h, span / 4.0e6);
  bands_ = std::max(1, static_cast<int>(std::ceil(span / h)));
  height_ = span / bands_ * (1.0 + 1e-12) + 1e-300;
  y0_ = lo;

  // Counts sit one slot late so that running sums become start offsets: bands of 2, 0 and 3
  // entries give 0, 2, 2, 5.
  std::vector<std::uint32_t> count(bands_ + 1, 0);
  auto range = [&](int k, int& b0, int& b1) {
    b0 = BandOfClamped(ymin_[k]);
    b1 = BandOfClamped(ymax_[k]);
  };
  for (int k = 0; k < count_; ++k) {
    int b0, b1;
    range(k, b0, b1);
    for (int b = b0; b <= b1; ++b) ++count[b + 1];
  }
  for (int b = 0; b < bands_; ++b) count[b + 1] += count[b];
  start_ = count;
  ids_.assign(count[bands_], 0);
  std::vector<std::uint32_t> fill(start_.begin(), start_.end() - 1);
  for (int k = 0; k < count_; ++k) {
    int b0, b1;
    range(k, b0, b1);
    for (int b = b0; b <= b1; ++b) ids_[fill[b]++] = static_cast<std::uint32_t>(k);
  }
  maxWidth_.assign(bands_, 0.0);
  for (int b = 0; b < bands_; ++b) {
    auto first = ids_.begin() + start_[b], last = ids_.begin() + start_[b + 1];
    // ForEachInBox relies on this order for its binary search and its early break.
    std::sort(first, last, [&](std::uint32_t p, std::uint32_t q) {
      return xmin_[p] != xmin_[q] ? xmin_[p] < xmin_[q] : p < q;
    });
    for (auto it = first; it != last; ++it) maxWidth_[b] = std::max(maxWidth_[b], xmax_[*it] - xmin_[*it]);
  }
}

}  // namespace offsetcore
