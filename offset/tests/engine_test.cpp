// The geometric core: exact predicates, the crossing finder and the region
// builder, checked against direct computation and against the Clipper library.
#include <gtest/gtest.h>

#include <polyclipping/clipper.hpp>

#include <algorithm>
#include <cmath>
#include <random>

#include "offset/arrangement.h"
#include "offset/crossings.h"
#include "offset/exact.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace engine_test {

using namespace offsetcore;

namespace {

using Poly = std::vector<std::pair<double, double>>;

// Repeats the first point at the end unless it is already there. Empty and already closed lists
// come back unchanged, so it does no harm to call it twice.
Poly Closed(Poly p) {
  if (!p.empty() && p.front() != p.back()) p.push_back(p.front());
  return p;
}

// Shoelace sum, positive for counter-clockwise. The list must be closed, since the loop does not
// wrap round: for a square of side 1000 at the origin the terms are 0, 1e6, 1e6 and 0, halved to
// 1e6.
double Area(const Poly& p) {
  double a = 0;
  for (std::size_t i = 0; i + 1 < p.size(); ++i) a += p[i].first * p[i + 1].second - p[i + 1].first * p[i].second;
  return a / 2;
}

// Turns the loops, which are runs of graph nodes, into closed point lists. The graph must be the
// one the result was built from, as the pieces only refer to its nodes.
std::vector<Poly> LoopsOf(const TopoGraph& g, const RegionResult& r) {
  std::vector<Poly> out;
  for (const Loop& loop : r.loops) {
    Poly p;
    std::vector<int> nodes;
    for (const LoopPiece& piece : loop) {
      nodes.clear();
      PieceNodes(g, piece, nodes);
      for (std::size_t k = 0; k < nodes.size(); ++k) {
        if (k == 0 && !p.empty()) continue;  // same point as the end of the piece before
        p.push_back({g.nodes[nodes[k]].x, g.nodes[nodes[k]].y});
      }
    }
    out.push_back(Closed(p));
  }
  return out;
}

enum class Op { kUnion, kIntersection, kDifference, kXor };

// Group 0 is the first operand and group 1 the second. The lowest bit gives the parity for
// negative windings too, so -1 counts as inside. The operation is captured by value because the
// rule is called after this function has returned.
FillRule EvenOddRule(Op op) {
  return [op](const Winding& w) {
    const bool a = (w[0] & 1) != 0, b = (w[1] & 1) != 0;
    switch (op) {
      case Op::kUnion: return a || b;
      case Op::kIntersection: return a && b;
      case Op::kDifference: return a && !b;
      default: return a != b;
    }
  };
}

// The area is the signed sum over the loops, so a hole that winds against its outer edge is
// subtracted.
struct Outcome {
  std::vector<Poly> loops;
  double area = 0;
  bool degenerate = false;
  bool inconsistent = false;
};

// Runs the whole chain: contours are cut at their crossings, then the region is built from the
// pieces. The two flags come from different stages, degenerate from the cutting and inconsistent
// from the building.
Outcome RunOp(const std::vector<Poly>& a, const std::vector<Poly>& b, Op op) {
  CutInput in;
  for (const Poly& p : a) in.AddContour(Closed(p), 0);
  for (const Poly& p : b) in.AddContour(Closed(p), 1);
  CutResult cut = CutContours(in);
  RegionOptions opt;
  opt.inside = EvenOddRule(op);
  opt.nestedGroups = true;
  RegionResult r = BuildRegion(cut.graph, opt);
  Outcome o;
  o.loops = LoopsOf(cut.graph, r);
  for (const Poly& p : o.loops) o.area += Area(p);
  o.degenerate = cut.degenerate;
  o.inconsistent = r.inconsistent;
  return o;
}

// Clipper on the same input, scaled to keep the perturbations.
constexpr double kClipScale = 1000.0;
// Walks the edges of the closed form, so the repeated last point is left out whether or not the
// input has one: four corners give four points either way. Clipper closes the paths itself.
ClipperLib::Paths ToClipper(const std::vector<Poly>& polys) {
  ClipperLib::Paths out;
  for (const Poly& p : polys) {
    ClipperLib::Path q;
    for (std::size_t i = 0; i + 1 < Closed(p).size(); ++i)
      q.push_back(ClipperLib::IntPoint(std::llround(p[i].first * kClipScale), std::llround(p[i].second * kClipScale)));
    out.push_back(q);
  }
  return out;
}

// The same operation by Clipper, with even-odd filling on both sides to match EvenOddRule. Holes
// come with negative area, so the sum is comparable to Outcome::area; the scale applies to both
// axes, hence the division by its square.
double ClipperArea(const std::vector<Poly>& a, const std::vector<Poly>& b, Op op, int* contours = nullptr) {
  ClipperLib::Clipper c;
  c.AddPaths(ToClipper(a), ClipperLib::ptSubject, true);
  c.AddPaths(ToClipper(b), ClipperLib::ptClip, true);
  ClipperLib::Paths sol;
  const ClipperLib::ClipType ct = op == Op::kUnion          ? ClipperLib::ctUnion
                                  : op == Op::kIntersection ? ClipperLib::ctIntersection
                                  : op == Op::kDifference   ? ClipperLib::ctDifference
                                                            : ClipperLib::ctXor;
  c.Execute(ct, sol, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
  double area = 0;
  for (const auto& p : sol) area += ClipperLib::Area(p);
  if (contours) *contours = static_cast<int>(sol.size());
  return area / (kClipScale * kClipScale);
}

// Counter-clockwise and left open; whoever needs the closing point adds it with Closed.
Poly Square(double x, double y, double side) { return {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}}; }

// A random star-shaped polygon around (cx, cy), counter-clockwise.
Poly RandomStar(std::mt19937& rng, double cx, double cy, double rMin, double rMax, int n) {
  // A shift of at most 0.3 of a step keeps the spokes in order: one ends at k + 0.8 at the latest
  // and the next starts at k + 1.2, so the outline cannot cross itself.
  std::uniform_real_distribution<double> r(rMin, rMax), j(-0.3, 0.3);
  Poly p;
  for (int k = 0; k < n; ++k) {
    const double a = (k + 0.5 + j(rng)) * 2 * M_PI / n;
    const double rr = r(rng);
    // Each vertex gets its own small fraction on top of whole coordinates. Scaled by 1000, the x
    // part stays whole, while a y part such as 0.0026 becomes 2.6 and is rounded to 3 for Clipper,
    // so the two areas can differ slightly.
    p.push_back({std::round(cx + rr * std::cos(a)) + 0.001 * (k + 1), std::round(cy + rr * std::sin(a)) + 0.0013 * (k + 2)});
  }
  return p;
}

}  // namespace

TEST(ExactPredicates, OrientAndCrossingParameters) {
  const FixedFrame f(1e7);
  const FPoint a = f.Map(0, 0), b = f.Map(10, 0), c = f.Map(5, 5), d = f.Map(5, -5), e = f.Map(12, 0);
  EXPECT_EQ(Orient(a, b, c), 1);
  EXPECT_EQ(Orient(a, b, d), -1);
  EXPECT_EQ(Orient(a, b, e), 0);
  EXPECT_EQ(ClassifySegments(a, b, c, d), SegmentMeet::kCross);
  EXPECT_EQ(ClassifySegments(a, b, c, f.Map(5, 0)), SegmentMeet::kTouch);  // ends on the segment
  EXPECT_EQ(ClassifySegments(a, b, f.Map(3, 0), f.Map(20, 0)), SegmentMeet::kTouch);  // overlap
  EXPECT_EQ(ClassifySegments(a, b, f.Map(11, 1), f.Map(11, -1)), SegmentMeet::kApart);
  const CrossParam t1 = CrossingParameter(a, b, c, d);
  // This crossing lies at 0.5000001 along a to b, against 0.5 for the first, and the comparison
  // must still tell them apart in both directions.
  const CrossParam t2 = CrossingParameter(a, b, f.Map(5.000001, 5), f.Map(5.000001, -5));
  EXPECT_NEAR(t1.Value(), 0.5, 1e-12);
  EXPECT_EQ(CompareParams(t1, t2), -1);
  EXPECT_EQ(CompareParams(t2, t1), 1);
  EXPECT_EQ(CompareParams(t1, t1), 0);
  // Products beyond 128 bits.
  const i128 big = static_cast<i128>(1) << 120;
  // Both products are near 2 to the 240th and differ by 2 to the 120th, so neither a truncated
  // product nor one rounded to a double would give the right order.
  EXPECT_EQ(CompareProducts(big, big, big, big - 1), 1);
  EXPECT_EQ(CompareProducts(-big, big, big, big), -1);
}

TEST(CrossingFinder, MatchesAllPairsOnRandomSegments) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> pos(0, 100000), len(-8000, 8000);
  const FixedFrame f(2e5);
  std::vector<FPoint> a, b;
  for (int k = 0; k < 600; ++k) {
    const double x = pos(rng), y = pos(rng);
    a.push_back(f.Map(x, y));
    // Every seventh segment may be up to 64000 tall instead of 8000, which mixes long segments
    // with short ones. The largest coordinate possible is 164000, below the 2e5 given to the
    // frame.
    b.push_back(f.Map(x + len(rng), y + len(rng) * (k % 7 == 0 ? 8 : 1)));
  }
  // The predicate leaves out pairs of consecutive segments, and the direct loop starts at i + 2 to
  // leave out the same ones.
  const CrossingSearch s = FindCrossings(a, b, [](int i, int j) { return j == i + 1; });
  std::vector<CrossingPair> brute;
  for (int i = 0; i < 600; ++i)
    for (int j = i + 2; j < 600; ++j)
      if (ClassifySegments(a[i], b[i], a[j], b[j]) == SegmentMeet::kCross) brute.push_back({i, j});
  // Guards against a test that passes because there was nothing to find.
  EXPECT_GT(brute.size(), 100u);
  // The direct loop lists pairs by i and then j, so this equality checks the order of the finder's
  // result as well as its content.
  EXPECT_EQ(s.crossings, brute);
  EXPECT_FALSE(s.degenerate);
}

// A closed polygon given as one ring finds the crossings of its segments
// given with their ends, the closing segment included.
TEST(CrossingFinder, RingMatchesSegmentsWithTheirEnds) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> pos(0, 100000);
  const FixedFrame f(2e5);
  std::vector<FPoint> ring, b;
  for (int k = 0; k < 500; ++k) ring.push_back(f.Map(pos(rng), pos(rng)));
  // The end of each segment is the start of the next; the modulo gives segment 499 the end
  // ring[0].
  for (std::size_t k = 0; k < ring.size(); ++k) b.push_back(ring[(k + 1) % ring.size()]);
  const int last = static_cast<int>(ring.size()) - 1;
  // Neighbours share an end point. In a ring that holds for the first and the last segment too, a
  // pair that j == i + 1 alone would miss.
  const auto skip = [last](int i, int j) { return j == i + 1 || (i == 0 && j == last); };
  const CrossingSearch byRing = FindCrossings(ring, skip);
  const CrossingSearch byEnds = FindCrossings(ring, b, skip);
  EXPECT_GT(byEnds.crossings.size(), 1000u);
  EXPECT_EQ(byRing.crossings, byEnds.crossings);
  // The closing segment (last) crosses others, and those crossings are found.
  EXPECT_TRUE(std::any_of(byRing.crossings.begin(), byRing.crossings.end(),
                          [last](const CrossingPair& c) { return c.second == last; }));
  // Random points are not promised to be free of touches, so the two forms only have to agree on
  // the flag.
  EXPECT_EQ(byRing.degenerate, byEnds.degenerate);
}

// Thousands of short segments in clusters along the diagonal of a wide
// square: a grid of billions of cells, whose keys and the segment numbers are
// sorted packed into single words.
TEST(CrossingFinder, MatchesAllPairsOnClustersOverAWideSpan) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> along(0, 2e7), jitter(0, 200), len(-120, 120);
  const FixedFrame f(2.1e7);
  std::vector<FPoint> a, b;
  // 12000 segments in all, each cluster within a few hundred units of its point on the diagonal.
  const int clusters = 400, perCluster = 30, n = clusters * perCluster;
  for (int c = 0; c < clusters; ++c) {
    const double t = along(rng);
    for (int k = 0; k < perCluster; ++k) {
      const double x = t + jitter(rng), y = t + jitter(rng);
      a.push_back(f.Map(x, y));
      b.push_back(f.Map(x + len(rng), y + len(rng)));
    }
  }
  const CrossingSearch s = FindCrossings(a, b, [](int i, int j) { return j == i + 1; });
  std::vector<CrossingPair> brute;
  for (int i = 0; i < n; ++i) {
    const std::int64_t lx = std::min(a[i].x, b[i].x), hx = std::max(a[i].x, b[i].x);
    const std::int64_t ly = std::min(a[i].y, b[i].y), hy = std::max(a[i].y, b[i].y);
    for (int j = i + 2; j < n; ++j) {
      // Segments whose boxes are apart cannot cross, and dropping them early keeps some 72 million
      // pairs affordable. The comparisons are strict, so boxes that merely touch still get the
      // exact test.
      if (std::max(a[j].x, b[j].x) < lx || std::min(a[j].x, b[j].x) > hx || std::max(a[j].y, b[j].y) < ly ||
          std::min(a[j].y, b[j].y) > hy)
        continue;
      if (ClassifySegments(a[i], b[i], a[j], b[j]) == SegmentMeet::kCross) brute.push_back({i, j});
    }
  }
  EXPECT_GT(brute.size(), 1000u);
  EXPECT_EQ(s.crossings, brute);
  EXPECT_FALSE(s.degenerate);
}

TEST(RegionBuilder, TwoOverlappingSquares) {
  // The small offsets keep the corners and edges of the two squares from lining up. They make the
  // overlap 499.99 by 499.98, about 249985 instead of 250000.
  const std::vector<Poly> a{Square(0, 0, 1000)}, b{Square(500.01, 500.02, 1000)};
  struct Case {
    Op op;
    double area;
    int loops;
    std::size_t points;  // closed: first repeated
  };
  // The union has three corners of each square and two crossings, so 8 points and the repeated
  // first make 9. The difference is an L of 6 points, hence 7. For the two loops of kXor, 0 means
  // that the points are not checked.
  for (const Case& c : {Case{Op::kUnion, 1750000, 1, 9}, Case{Op::kIntersection, 250000, 1, 5},
                        Case{Op::kDifference, 750000, 1, 7}, Case{Op::kXor, 1500000, 2, 0}}) {
    const Outcome o = RunOp(a, b, c.op);
    EXPECT_FALSE(o.degenerate);
    EXPECT_FALSE(o.inconsistent);
    EXPECT_EQ(static_cast<int>(o.loops.size()), c.loops);
    // The areas in the table are for an offset of exactly 500; the true ones are off by up to 30
    // (kXor gives about 1500030). The comparison with Clipper below is the close one.
    EXPECT_NEAR(o.area, c.area, 50.0);
    if (c.points) {
      EXPECT_EQ(o.loops[0].size(), c.points);
    }
    EXPECT_NEAR(o.area, ClipperArea(a, b, c.op), 1.0);
  }
}

TEST(RegionBuilder, TouchingInputIsReportedDegenerate) {
  // The second square's corner lies on the first square's edge.
  const Outcome o = RunOp({Square(0, 0, 1000)}, {{{500, 1000}, {1500, 1500}, {600, 2000}}}, Op::kUnion);
  // Only the flag matters here; nothing is asked of the loops built from such input.
  EXPECT_TRUE(o.degenerate);
}

TEST(RegionBuilder, HoleAndNestedGroupsKeepTheirWinding) {
  // A ring (outer and counter) and a dot in the counter, welded by winding.
  CutInput in;
  Poly outer = Closed(Square(0, 0, 3000)), hole = Closed(Square(1000.1, 1000.2, 1000)), dot = Closed(Square(1400.3, 1400.4, 200));
  // Reversed, the hole counts -1, so the winding is 1 in the ring, 1 - 1 = 0 in the counter and 1
  // - 1 + 1 = 1 in the dot.
  std::reverse(hole.begin(), hole.end());
  for (const Poly& p : {outer, hole, dot}) in.AddContour(p, 0);
  CutResult cut = CutContours(in);
  RegionOptions opt;
  opt.inside = [](const Winding& w) { return w[0] > 0; };
  opt.nestedGroups = true;
  const RegionResult r = BuildRegion(cut.graph, opt);
  const std::vector<Poly> loops = LoopsOf(cut.graph, r);
  ASSERT_EQ(loops.size(), 3u);
  double area = 0;
  for (const Poly& p : loops) area += Area(p);
  // The hole's loop must run clockwise for this sum to come out: outer square less counter plus
  // dot.
  EXPECT_NEAR(area, 9e6 - 1e6 + 4e4, 1.0);
  // A square inside solid material is absorbed.
  in = CutInput{};
  // Without the hole the winding is 1 around the dot and 2 in it. Both are inside, so the dot's
  // outline separates nothing and yields no loop.
  for (const Poly& p : {outer, dot}) in.AddContour(p, 0);
  cut = CutContours(in);
  EXPECT_EQ(BuildRegion(cut.graph, opt).loops.size(), 1u);
}

TEST(RegionBuilder, FigureEightKeepsBothLobesUnderNonZero) {
  // One contour crossing itself once: lobes of winding +1 and -1.
  CutInput in;
  // The two diagonals cross near (500, 500). The left lobe is run counter-clockwise (+1), the
  // right one clockwise (-1).
  in.AddContour(Closed({{0, 0}, {1000, 1000.5}, {1000.2, 0.3}, {0.4, 1000.1}}), 0);
  CutResult cut = CutContours(in);
  EXPECT_EQ(cut.crossingCount, 1);
  RegionOptions opt;
  opt.inside = [](const Winding& w) { return w[0] != 0; };
  RegionResult r = BuildRegion(cut.graph, opt);
  EXPECT_FALSE(r.inconsistent);
  EXPECT_EQ(r.loops.size(), 2u);
  // Positive winding keeps one lobe only.
  opt.inside = [](const Winding& w) { return w[0] > 0; };
  r = BuildRegion(cut.graph, opt);
  ASSERT_EQ(r.loops.size(), 1u);
  // What remains is the left lobe, a triangle with base 1000 and height 500. The positive area
  // also shows that it runs counter-clockwise.
  EXPECT_NEAR(Area(LoopsOf(cut.graph, r)[0]), 250000, 200);
}

// Clipper's result is worked out at run time, so no expected numbers are stored and the seed or
// the shapes can change freely.
TEST(RegionBuilder, RandomStarsMatchClipper) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<double> c(0, 40000);
  for (int round = 0; round < 60; ++round) {
    // The centres and radii let the stars overlap or lie apart, with 5 to 44 points each; the
    // factor 7 below gives the second star a different count in most rounds.
    const std::vector<Poly> a{RandomStar(rng, c(rng), c(rng), 3000, 25000, 5 + round % 40)};
    const std::vector<Poly> b{RandomStar(rng, c(rng), c(rng), 3000, 25000, 5 + (round * 7) % 40)};
    for (Op op : {Op::kUnion, Op::kIntersection, Op::kDifference, Op::kXor}) {
      const Outcome o = RunOp(a, b, op);
      ASSERT_FALSE(o.inconsistent) << "round " << round;
      int peerLoops = 0;
      const double peer = ClipperArea(a, b, op, &peerLoops);
      // The tolerance grows with the area, to allow for Clipper's rounded coordinates: an area of
      // 1e9 may differ by 1001, while an empty result may differ by 1.
      EXPECT_NEAR(o.area, peer, 1e-6 * std::max(1.0, std::fabs(peer)) + 1.0) << "round " << round;
    }
  }
}

}  // namespace engine_test
