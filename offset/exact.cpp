#include "offset/exact.h"

#include <algorithm>

namespace offsetcore {

namespace {
using u128 = unsigned __int128;

struct U256 {
  u128 hi = 0;
  u128 lo = 0;
};

// Full product of two unsigned 128-bit numbers.
U256 Mul(u128 a, u128 b) {
  const std::uint64_t a0 = static_cast<std::uint64_t>(a), a1 = static_cast<std::uint64_t>(a >> 64);
  const std::uint64_t b0 = static_cast<std::uint64_t>(b), b1 = static_cast<std::uint64_t>(b >> 64);
  const u128 p00 = static_cast<u128>(a0) * b0;
  const u128 p01 = static_cast<u128>(a0) * b1;
  const u128 p10 = static_cast<u128>(a1) * b0;
  const u128 p11 = static_cast<u128>(a1) * b1;
  // lo = p00 + (p01 + p10) << 64, with carries into hi.
  const u128 mid = (p00 >> 64) + static_cast<std::uint64_t>(p01) + static_cast<std::uint64_t>(p10);
  U256 r;
  r.lo = (mid << 64) | static_cast<std::uint64_t>(p00);
  r.hi = p11 + (p01 >> 64) + (p10 >> 64) + (mid >> 64);
  return r;
}

int CompareU(const U256& a, const U256& b) {
  if (a.hi != b.hi) return a.hi < b.hi ? -1 : 1;
  if (a.lo != b.lo) return a.lo < b.lo ? -1 : 1;
  return 0;
}

u128 Abs(i128 v) { return v < 0 ? static_cast<u128>(-(v + 1)) + 1 : static_cast<u128>(v); }

bool Between(std::int64_t v, std::int64_t a, std::int64_t b) { return v >= std::min(a, b) && v <= std::max(a, b); }

// c lies on the segment a-b, knowing the three are collinear.
bool OnCollinear(const FPoint& a, const FPoint& b, const FPoint& c) {
  return Between(c.x, a.x, b.x) && Between(c.y, a.y, b.y);
}
}  // namespace

FixedFrame::FixedFrame(double maxAbs) {
  // 2^bits steps per unit, with maxAbs * 2^bits below 2^60.
  int e = 0;
  std::frexp(std::max(maxAbs, 1.0) + 1.0, &e);  // maxAbs + 1 < 2^e
  bits_ = std::clamp(60 - e, 0, 40);
  scale_ = std::ldexp(1.0, bits_);
}

SegmentMeet ClassifySegments(const FPoint& a, const FPoint& b, const FPoint& c, const FPoint& d) {
  if (std::max(a.x, b.x) < std::min(c.x, d.x) || std::max(c.x, d.x) < std::min(a.x, b.x) ||
      std::max(a.y, b.y) < std::min(c.y, d.y) || std::max(c.y, d.y) < std::min(a.y, b.y))
    return SegmentMeet::kApart;
  const int o1 = Orient(a, b, c), o2 = Orient(a, b, d);
  const int o3 = Orient(c, d, a), o4 = Orient(c, d, b);
  if (o1 * o2 < 0 && o3 * o4 < 0) return SegmentMeet::kCross;
  if (o1 == 0 && OnCollinear(a, b, c)) return SegmentMeet::kTouch;
  if (o2 == 0 && OnCollinear(a, b, d)) return SegmentMeet::kTouch;
  if (o3 == 0 && OnCollinear(c, d, a)) return SegmentMeet::kTouch;
  if (o4 == 0 && OnCollinear(c, d, b)) return SegmentMeet::kTouch;
  return SegmentMeet::kApart;
}

CrossParam CrossingParameter(const FPoint& a, const FPoint& b, const FPoint& c, const FPoint& d) {
  // a + t (b - a) on the line c-d: t = ((c - a) x (d - c)) / ((b - a) x (d - c)).
  CrossParam t;
  t.num = CrossDir(a, c, c, d);
  t.den = CrossDir(a, b, c, d);
  if (t.den < 0) {
    t.num = -t.num;
    t.den = -t.den;
  }
  return t;
}

int CompareProducts(i128 a, i128 b, i128 c, i128 d) {
  const int s1 = Sign(a) * Sign(b), s2 = Sign(c) * Sign(d);
  if (s1 != s2) return s1 > s2 ? 1 : -1;
  if (s1 == 0) return 0;
  const int m = CompareU(Mul(Abs(a), Abs(b)), Mul(Abs(c), Abs(d)));
  return s1 > 0 ? m : -m;
}

int CompareParams(const CrossParam& t1, const CrossParam& t2) {
  // num1 / den1 - num2 / den2 with positive denominators.
  return CompareProducts(t1.num, t2.den, t2.num, t1.den);
}

}  // namespace offsetcore
