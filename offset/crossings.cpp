#include "offset/crossings.h"
#include "platform/large_pages.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace offsetcore {

void RadixSortKeys(std::vector<std::pair<std::uint64_t, std::uint32_t>>& v) {
  if (v.size() < 2) return;
  std::uint64_t maxKey = 0;
  for (const auto& e : v) maxKey |= e.first;
  std::vector<std::pair<std::uint64_t, std::uint32_t>> tmp;
  platform::ReserveLarge(tmp, v.size());
  tmp.resize(v.size());
  constexpr int kDigit = 16;
  std::vector<std::size_t> count((1u << kDigit) + 1);
  for (int shift = 0; shift < 64 && (maxKey >> shift) != 0; shift += kDigit) {
    std::fill(count.begin(), count.end(), 0);
    for (const auto& e : v) ++count[((e.first >> shift) & 0xFFFF) + 1];
    // A digit that every key shares leaves the order as it is.
    if (std::find(count.begin(), count.end(), v.size()) != count.end()) continue;
    for (std::size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
    for (const auto& e : v) tmp[count[(e.first >> shift) & 0xFFFF]++] = e;
    v.swap(tmp);
  }
}

namespace {

// Sorts 64-bit words by their bits from `fromBit` up (least significant
// digit first, so that words equal there keep their order). Words equal from
// fromBit up must come in increasing order.
void RadixSortWords(std::vector<std::uint64_t>& v, int fromBit) {
  if (v.size() < 2) return;
  // Few words: a plain sort of the whole words costs less than the digit
  // passes, and gives the same order as words equal from fromBit up come in
  // increasing order.
  if (v.size() < 16384) {
    std::sort(v.begin(), v.end());
    return;
  }
  std::uint64_t all = 0;
  for (const std::uint64_t e : v) all |= e;
  // The bits in use, in as few passes of at most 16 bits as they need, the
  // digits as narrow as those passes allow (17 bits of cell keys: two
  // passes of 9 bits, their counts within the first-level cache).
  int bits = 0;
  while (fromBit + bits < 64 && (all >> (fromBit + bits)) != 0) ++bits;
  if (bits == 0) return;
  const int passes = (bits + 15) / 16, digit = (bits + passes - 1) / passes;
  const std::uint64_t mask = (std::uint64_t{1} << digit) - 1;
  std::vector<std::uint64_t> tmp;
  platform::ReserveLarge(tmp, v.size());
  tmp.resize(v.size());
  std::vector<std::size_t> count((std::size_t{1} << digit) + 1);
  for (int shift = fromBit; shift < fromBit + bits; shift += digit) {
    std::fill(count.begin(), count.end(), 0);
    for (const std::uint64_t e : v) ++count[((e >> shift) & mask) + 1];
    if (std::find(count.begin(), count.end(), v.size()) != count.end()) continue;
    for (std::size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
    for (const std::uint64_t e : v) tmp[count[(e >> shift) & mask]++] = e;
    v.swap(tmp);
  }
}

}  // namespace

namespace {

// Segments k < n run from A(k) to B(k). Pairs i < j for which neighbours(i,
// j) or skip(i, j) holds are not compared (the first is inlined, for the
// test every candidate pair meets).
template <class FromFn, class ToFn, class NeighbourFn>
CrossingSearch Search(std::size_t n, const FromFn& A, const ToFn& B, const NeighbourFn& neighbours,
                      const std::function<bool(int, int)>& skip) {
  CrossingSearch out;
  if (n < 2) return out;

  std::int64_t minX = std::numeric_limits<std::int64_t>::max(), minY = minX;
  std::int64_t maxX = std::numeric_limits<std::int64_t>::min(), maxY = maxX;
  long double extentSum = 0;
  for (std::size_t k = 0; k < n; ++k) {
    minX = std::min({minX, A(k).x, B(k).x});
    maxX = std::max({maxX, A(k).x, B(k).x});
    minY = std::min({minY, A(k).y, B(k).y});
    maxY = std::max({maxY, A(k).y, B(k).y});
    extentSum += std::max(std::llabs(B(k).x - A(k).x), std::llabs(B(k).y - A(k).y));
  }
  // Cells about twice as large as the mean segment, never so small that the
  // double arithmetic of the binning below could misplace a segment, and
  // never more than 2^30 to a side.
  const long double span = std::max<long double>(static_cast<long double>(maxX - minX), maxY - minY);
  long double cell = std::max<long double>(2.0L * extentSum / n, 4096.0L);
  cell = std::max(cell, span / static_cast<long double>(1 << 30) + 1.0L);
  const std::int64_t cellSize = static_cast<std::int64_t>(cell);
  const double margin = 1024.0;  // fixed-grid units added around each segment

  auto column = [&](double x) { return static_cast<std::int64_t>(std::floor(x / cellSize)); };
  const std::int64_t maxCol = (maxX - minX) / cellSize + 1, maxRow = (maxY - minY) / cellSize + 1;

  // Calls emit(key, k) for every cell that segment k may reach.
  auto forEachCell = [&](auto&& emit) {
    for (std::size_t k = 0; k < n; ++k) {
      const double x0 = static_cast<double>(A(k).x - minX), y0 = static_cast<double>(A(k).y - minY);
      const double x1 = static_cast<double>(B(k).x - minX), y1 = static_cast<double>(B(k).y - minY);
      const double lx = std::min(x0, x1), hx = std::max(x0, x1);
      const double ly = std::min(y0, y1), hy = std::max(y0, y1);
      const std::int64_t c0 = std::max<std::int64_t>(0, column(lx - margin));
      const std::int64_t c1 = std::min<std::int64_t>(maxCol, column(hx + margin));
      for (std::int64_t c = c0; c <= c1; ++c) {
        // The segment's y-range over this column, widened by the margin.
        double ya = ly, yb = hy;
        if (hx > lx) {
          const double xs = std::max(lx, static_cast<double>(c * cellSize) - margin);
          const double xe = std::min(hx, static_cast<double>((c + 1) * cellSize) + margin);
          const double ys = y0 + (y1 - y0) * ((xs - x0) / (x1 - x0));
          const double ye = y0 + (y1 - y0) * ((xe - x0) / (x1 - x0));
          ya = std::max(ly, std::min(ys, ye));
          yb = std::min(hy, std::max(ys, ye));
        }
        const std::int64_t r0 = std::max<std::int64_t>(0, column(ya - margin));
        const std::int64_t r1 = std::min<std::int64_t>(maxRow, column(yb + margin));
        for (std::int64_t r = r0; r <= r1; ++r)
          emit(static_cast<std::uint64_t>(c) * static_cast<std::uint64_t>(maxRow + 1) + static_cast<std::uint64_t>(r),
               static_cast<std::uint32_t>(k));
      }
    }
  };

  // Compares every two segments of one cell whose boxes meet; the cell's
  // segments are run[0 .. count). Sorted by their least x, each segment
  // meets only those that follow it up to its own greatest x.
  std::vector<std::uint64_t> pairs;  // (first << 32) | second
  // Room for two pairs a segment, reserved at once rather than grown and
  // copied: only the part filled costs memory.
  platform::ReserveLarge(pairs, n * 2 + 16);
  struct Box {
    std::int64_t lx, hx, ly, hy;
    int k;
    FPoint a, b;  // the segment
  };
  std::vector<Box> boxes;
  auto compareCell = [&](const std::uint32_t* run, std::size_t count) {
    boxes.resize(count);
    for (std::size_t p = 0; p < count; ++p) {
      const int k = static_cast<int>(run[p]);
      const FPoint& a = A(k);
      const FPoint& b = B(k);
      boxes[p] = {std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y), k, a, b};
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& p, const Box& q) { return p.lx < q.lx; });
    for (std::size_t p = 0; p < count; ++p) {
      const Box& bi = boxes[p];
      for (std::size_t q = p + 1; q < count && boxes[q].lx <= bi.hx; ++q) {
        const Box& bj = boxes[q];
        if (bj.hy < bi.ly || bj.ly > bi.hy) continue;
        const bool inOrder = bi.k < bj.k;
        const Box& lo = inOrder ? bi : bj;
        const Box& hi = inOrder ? bj : bi;
        const int i = lo.k, j = hi.k;
        if (i == j || neighbours(i, j) || (skip && skip(i, j))) continue;
        const SegmentMeet m = ClassifySegments(lo.a, lo.b, hi.a, hi.b);
        if (m == SegmentMeet::kCross) {
          pairs.push_back(static_cast<std::uint64_t>(i) << 32 | static_cast<std::uint32_t>(j));
        } else if (m == SegmentMeet::kTouch) {
          out.degenerate = true;
        }
      }
    }
  };

  std::vector<std::uint32_t> run;
  const long double cells = static_cast<long double>(maxCol + 1) * static_cast<long double>(maxRow + 1);
  // Bits a segment index and a cell key take.
  int segBits = 1;
  while (segBits < 32 && (std::uint64_t{1} << segBits) < n) ++segBits;
  int keyBits = 1;
  while (keyBits < 64 && std::ldexp(1.0L, keyBits) < cells) ++keyBits;
  if (keyBits + segBits <= 64) {
    // Cell key and segment fit in one word: each entry is
    // (key << segBits) | segment, half the bytes of a pair.
    const std::uint64_t segMask = (std::uint64_t{1} << segBits) - 1;
    std::vector<std::uint64_t> entries;
    platform::ReserveLarge(entries, n * 2 + 16);
    forEachCell([&](std::uint64_t key, std::uint32_t k) { entries.push_back(key << segBits | k); });
    RadixSortWords(entries, segBits);
    for (std::size_t s = 0; s < entries.size();) {
      const std::uint64_t key = entries[s] >> segBits;
      std::size_t e = s + 1;
      while (e < entries.size() && (entries[e] >> segBits) == key) ++e;
      if (e - s >= 2) {
        run.clear();
        for (std::size_t q = s; q < e; ++q) run.push_back(static_cast<std::uint32_t>(entries[q] & segMask));
        compareCell(run.data(), run.size());
      }
      s = e;
    }
  } else {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> entries;
    platform::ReserveLarge(entries, n * 2 + 16);
    forEachCell([&](std::uint64_t key, std::uint32_t k) { entries.emplace_back(key, k); });
    RadixSortKeys(entries);
    for (std::size_t s = 0; s < entries.size();) {
      std::size_t e = s + 1;
      while (e < entries.size() && entries[e].first == entries[s].first) ++e;
      if (e - s >= 2) {
        run.clear();
        for (std::size_t q = s; q < e; ++q) run.push_back(entries[q].second);
        compareCell(run.data(), run.size());
      }
      s = e;
    }
  }

  // In (first, second) order, each pair once (a pair sharing several cells
  // is found in each).
  RadixSortWords(pairs, 0);
  pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
  out.crossings.resize(pairs.size());
  for (std::size_t q = 0; q < pairs.size(); ++q)
    out.crossings[q] = {static_cast<int>(pairs[q] >> 32), static_cast<int>(static_cast<std::uint32_t>(pairs[q]))};
  return out;
}

}  // namespace

CrossingSearch FindCrossings(const std::vector<FPoint>& a, const std::vector<FPoint>& b,
                             const std::function<bool(int, int)>& skip) {
  return Search(
      std::min(a.size(), b.size()), [&](std::size_t k) -> const FPoint& { return a[k]; },
      [&](std::size_t k) -> const FPoint& { return b[k]; }, [](int, int) { return false; }, skip);
}

CrossingSearch FindCrossings(const std::vector<FPoint>& ring, const std::function<bool(int, int)>& skip) {
  const std::size_t n = ring.size();
  return Search(
      n, [&](std::size_t k) -> const FPoint& { return ring[k]; },
      [&](std::size_t k) -> const FPoint& { return k + 1 < n ? ring[k + 1] : ring[0]; }, [](int, int) { return false; },
      skip);
}

CrossingSearch FindCrossings(const ClosedContours& contours, const std::function<bool(int, int)>& skip) {
  const std::vector<FPoint>& a = *contours.points;
  const std::vector<int>& first = *contours.first;
  const std::vector<int>& of = *contours.contourOf;
  return Search(
      a.size(), [&](std::size_t k) -> const FPoint& { return a[k]; },
      [&](std::size_t k) -> const FPoint& {
        const int c = of[k];
        return static_cast<int>(k) + 1 < first[c + 1] ? a[k + 1] : a[first[c]];
      },
      [&](int i, int j) {
        const int c = of[i];
        return of[j] == c && (j == i + 1 || (i == first[c] && j == first[c + 1] - 1));
      },
      skip);
}

}  // namespace offsetcore
