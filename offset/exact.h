// Exact orientation and crossing predicates for the offset and boolean engine.
//
// Coordinates in document units (doubles) are mapped onto a fixed-point grid
// fine enough to keep the engine's tiny perturbations (a frame of 2^q steps
// per unit, chosen from the largest coordinate so that every value fits in 61
// bits). On that grid differences fit in 62 bits and cross products in 125
// bits, so every sign below is computed exactly with 128-bit integers; the
// comparison of two crossing parameters uses 256-bit products.
#pragma once

#include <cmath>
#include <cstdint>

namespace offsetcore {

using i128 = __int128;

struct FPoint {
  std::int64_t x = 0;
  std::int64_t y = 0;
  bool operator==(const FPoint& o) const { return x == o.x && y == o.y; }
  bool operator!=(const FPoint& o) const { return !(*this == o); }
};

// Maps doubles onto the fixed grid of one problem.
class FixedFrame {
 public:
  // A frame able to hold coordinates up to maxAbs in magnitude.
  explicit FixedFrame(double maxAbs = 0.0);
  FPoint Map(double x, double y) const { return {Round(x * scale_), Round(y * scale_)}; }
  double Scale() const { return scale_; }
  int Bits() const { return bits_; }

 private:
  // The nearest whole number, halves away from zero (as llround).
  static std::int64_t Round(double v) {
    if (!(std::fabs(v) < 4.0e18)) return static_cast<std::int64_t>(std::llround(v));  // out of range: as llround
    std::int64_t i = static_cast<std::int64_t>(v);  // towards zero
    const double f = v - static_cast<double>(i);    // exact below 2^53; 0 above, where v is whole
    if (f >= 0.5)
      ++i;
    else if (f <= -0.5)
      --i;
    return i;
  }

  double scale_ = 1.0;
  int bits_ = 0;
};

inline int Sign(i128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// Cross product (b - a) x (c - a), exactly.
inline i128 Cross(const FPoint& a, const FPoint& b, const FPoint& c) {
  return static_cast<i128>(b.x - a.x) * (c.y - a.y) - static_cast<i128>(b.y - a.y) * (c.x - a.x);
}
// Sign of the turn a -> b -> c: 1 left (counter-clockwise, y up), -1 right, 0 collinear.
inline int Orient(const FPoint& a, const FPoint& b, const FPoint& c) { return Sign(Cross(a, b, c)); }
// Cross product of the directions (b - a) and (d - c).
inline i128 CrossDir(const FPoint& a, const FPoint& b, const FPoint& c, const FPoint& d) {
  return static_cast<i128>(b.x - a.x) * (d.y - c.y) - static_cast<i128>(b.y - a.y) * (d.x - c.x);
}

// How two segments meet.
enum class SegmentMeet {
  kApart,   // no common point
  kCross,   // one common point inside both (a proper crossing)
  kTouch,   // they share a point at an end of one of them, or overlap along a line
};
SegmentMeet ClassifySegments(const FPoint& a, const FPoint& b, const FPoint& c, const FPoint& d);

// The crossing parameter of a proper crossing along a -> b: t = num / den,
// den > 0, 0 < t < 1.
struct CrossParam {
  i128 num = 0;
  i128 den = 1;
  double Value() const { return static_cast<double>(static_cast<long double>(num) / static_cast<long double>(den)); }
};
CrossParam CrossingParameter(const FPoint& a, const FPoint& b, const FPoint& c, const FPoint& d);
// Sign of t1 - t2, exactly.
int CompareParams(const CrossParam& t1, const CrossParam& t2);
// Sign of a * b - c * d for 128-bit operands, exactly.
int CompareProducts(i128 a, i128 b, i128 c, i128 d);

}  // namespace offsetcore
