// A band index over segments: horizontal bands of equal height, each listing
// the segments whose y-range meets it, sorted by their least x. Rays along a
// line y = c and boxes then look at the few segments near them instead of at
// every segment of an outline.
#pragma once

#include <cstdint>
#include <vector>

namespace offsetcore {

class SegmentBands {
 public:
  SegmentBands() = default;
  // Segment k runs from (x0[k], y0[k]) to (x1[k], y1[k]).
  void Build(const std::vector<double>& x0, const std::vector<double>& y0, const std::vector<double>& x1,
             const std::vector<double>& y1);
  bool Empty() const { return count_ == 0; }
  int Count() const { return count_; }

  // Calls fn(k) for every segment of the band of y whose x-range reaches x or
  // beyond (a superset of the segments that a ray from (x, y) towards +x can
  // meet). Each segment at most once.
  template <class Fn>
  void ForEachRightOf(double x, double y, Fn&& fn) const {
    const int b = BandOf(y);
    if (b < 0) return;
    const std::uint32_t s = start_[b], e = start_[b + 1];
    for (std::uint32_t i = s; i < e; ++i)
      if (xmax_[ids_[i]] >= x) fn(static_cast<int>(ids_[i]));
  }

  // Calls fn(k) for every segment whose bounding box may meet the box;
  // a segment spanning several bands is reported once.
  template <class Fn>
  void ForEachInBox(double left, double bottom, double right, double top, Fn&& fn) const {
    if (count_ == 0) return;
    int b0 = BandOfClamped(bottom), b1 = BandOfClamped(top);
    if (top < y0_ || bottom > y0_ + height_ * bands_) return;
    for (int b = b0; b <= b1; ++b) {
      const std::uint32_t s = start_[b], e = start_[b + 1];
      // Sorted by least x: skip those that end before the box starts.
      std::uint32_t lo = s, hi = e;
      const double from = left - maxWidth_[b];
      while (lo < hi) {
        const std::uint32_t mid = (lo + hi) / 2;
        if (xmin_[ids_[mid]] < from)
          lo = mid + 1;
        else
          hi = mid;
      }
      for (std::uint32_t i = lo; i < e; ++i) {
        const int k = static_cast<int>(ids_[i]);
        if (xmin_[k] > right) break;
        if (xmax_[k] < left || ymax_[k] < bottom || ymin_[k] > top) continue;
        // Report a segment only in the first band it shares with the box.
        if (b != b0 && BandOfClamped(ymin_[k]) < b) continue;
        fn(k);
      }
    }
  }

 private:
  int BandOf(double y) const {
    if (count_ == 0 || !(y >= y0_) || y > y0_ + height_ * bands_) return -1;
    int b = static_cast<int>((y - y0_) / height_);
    return b >= bands_ ? bands_ - 1 : b;
  }
  int BandOfClamped(double y) const {
    if (!(y >= y0_)) return 0;
    int b = static_cast<int>((y - y0_) / height_);
    return b >= bands_ ? bands_ - 1 : (b < 0 ? 0 : b);
  }

  int count_ = 0;
  int bands_ = 0;
  double y0_ = 0.0, height_ = 1.0;
  std::vector<double> xmin_, xmax_, ymin_, ymax_;
  std::vector<std::uint32_t> start_;
  std::vector<std::uint32_t> ids_;
  std::vector<double> maxWidth_;
};

}  // namespace offsetcore
