// Degenerate and random input: the engine neither crashes nor loses a
// contour, moves no vertex by more than its small nudge, reports nothing to
// the user, and reads only the points each node owns. Also built with
// AddressSanitizer and UBSan.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <set>

#include "offset/booleans.h"
#include "offset/contour.h"
#include "offset/double_chemin.h"
#include "offset/tests/peer_support.h"
#include "platform/message.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace robust_test {

using namespace peer;

namespace {

struct Installed {
  Installed() { InstallOffsetEngine(); }
} installed;

int Contours(const EPath& p) {
  int n = 0;
  for (int k : p.m_kinds)
    if (k == kNodeMove) ++n;
  return n;
}

}  // namespace

TEST(Robust, OffsetsOfDegenerateOutlinesRunToTheEnd) {
  struct Case {
    const char* name;
    Poly p;
  };
  const std::vector<Case> table = {
      {"repeated points", {{0, 0}, {0, 0}, {10000, 0}, {10000, 0}, {10000, 10000}, {0, 10000}, {0, 10000}}},
      {"zero-width spike", {{0, 0}, {10000, 0}, {10000, 5000}, {30000, 5000}, {10000, 5000}, {10000, 10000}, {0, 10000}}},
      {"self-crossing", {{0, 0}, {20000, 20000}, {20000, 0}, {0, 20000}}},
      {"collinear run", {{0, 0}, {5000, 0}, {10000, 0}, {15000, 0}, {15000, 9000}, {0, 9000}}},
      {"million span", Rect(-1000000, -1000000, 2000000, 2000000)},
      {"touching lobes", {{0, 0}, {10000, 0}, {10000, 10000}, {5000, 0}, {0, 10000}}},
      {"sliver", {{0, 0}, {100000, 0}, {100000, 3}, {0, 2}}},
  };
  for (const Case& c : table) {
    for (int side : {0, 1}) {
      for (int join : {1, 2}) {
        SCOPED_TRACE(std::string(c.name) + " side " + std::to_string(side) + " join " + std::to_string(join));
        auto path = PolygonPath(c.p);
        ContourOptions opt;
        opt.joinStyle = join;
        EPathArray out;
        BuildPathContours(*path, 1500, side == 0, side == 1, opt, out);
        for (const auto& r : out) {
          EXPECT_TRUE(r->m_closed);
          EXPECT_GE(r->m_points.size(), 3u);
        }
        // An outer contour always exists.
        if (side == 0) {
          EXPECT_GE(out.size(), 1u);
        }
      }
    }
  }
}

TEST(Robust, RandomPolygonsOffsetAndCombine) {
  std::mt19937 rng(4321);
  for (int round = 0; round < 40; ++round) {
    const Poly p = RandomPolygon(rng, 0, 0, 5000, 60000, 5 + round % 60);
    const Poly q = RandomPolygon(rng, 15000, 5000, 5000, 60000, 5 + (round * 3) % 60);
    auto a = PolygonPath(p);
    auto b = PolygonPath(q);
    EPathArray out;
    BuildPathContours(*a, 500 + 300 * (round % 7), true, true, ContourOptions{}, out);
    EXPECT_GE(out.size(), 1u);
    std::unique_ptr<EPath> u(a->WeldPath(b.get())), i(a->IntersectPath(b.get())), d(a->SubtractPath(b.get()));
    for (EPath* r : {u.get(), i.get(), d.get()}) {
      if (r) {
        EXPECT_EQ(Contours(*r), r->m_contourCount);
      }
    }
    // Whatever crosses: the union keeps at least as much as either side.
    if (u) {
      EXPECT_GE(std::fabs(Area(ToClipper(*u))) * 1.005, std::fabs(Area({ToClipper(p)})));
    }
  }
}

TEST(Robust, LongOutlinesAreNudgedByAtMostAHairInBooleans) {
  // Two 30,000-vertex outlines: with a nudge growing by 0.0001 per
  // coordinate, the second one's vertices would move by up to 12 units.
  // Every point of the union that is not a crossing is an input vertex to
  // within the truncation to whole units.
  Poly a = Lobes(0, 0, 1000000, 50000, 30, 30000);
  Poly b;
  for (const CPoint& c : a) b.push_back(CPoint(c.x + 40000, c.y + 30000));
  auto pa = PolygonPath(a);
  auto pb = PolygonPath(b);
  std::unique_ptr<EPath> u(pa->WeldPath(pb.get()));
  ASSERT_TRUE(u);
  std::set<std::pair<int, int>> inputs;
  for (const Poly* p : {&a, &b})
    for (const CPoint& c : *p) inputs.insert({c.x, c.y});
  int misses = 0;
  for (const CPoint& r : u->m_points) {
    bool found = false;
    for (int dx = -1; dx <= 1 && !found; ++dx)
      for (int dy = -1; dy <= 1 && !found; ++dy) found = inputs.count({r.x + dx, r.y + dy}) != 0;
    if (!found) ++misses;
  }
  EXPECT_GT(u->m_points.size(), 1000u);
  EXPECT_LT(misses, 200);  // the crossings of the two outlines
}

TEST(Robust, NoErrorBoxAndASoundStartOnASpikeTip) {
  ScopedMessageRecorder messages;
  // The first vertex is the tip of a zero-width spike: both neighbours on
  // one ray from it, so no corner point exists there.
  DoubleChemin d;
  for (const auto& [x, y] : std::vector<std::pair<double, double>>{
           {30000, 5000}, {10000, 5000}, {10000, 10000}, {0, 10000}, {0, 0}, {10000, 0}, {10000, 5000}, {30000, 5000}}) {
    CSuperAray v;
    v.x = x;
    v.y = y;
    v.id = d.nextId++;
    d.vertices.push_back(v);
  }
  d.orientation = 0;
  d.ComputeBounds();
  DoubleChemin out;
  d.OffsetBy(0, out, 500, 1, 1000, 0);
  ASSERT_FALSE(out.vertices.empty());
  EXPECT_GT(std::hypot(out.vertices[0].x, out.vertices[0].y), 1000);  // not the origin
  EXPECT_LT(std::hypot(out.vertices[0].x - 30000, out.vertices[0].y - 5000), 2000);
  DoubleChemin o2;
  o2.OffsetOutline(d, 500, 1, 1);
  EXPECT_EQ(messages.Count(), 0u);
}

TEST(Robust, CutLinesReadOnlyThePointsOfTheirNodes) {
  // A quadratic node and a second contour: the cut works on the first
  // contour, reading each node's own points.
  EPath p;
  p.m_kinds = {kNodeMove, kNodeLine, kNodeQuadratic, kNodeLine, kNodeMove, kNodeLine, kNodeLine};
  p.m_points = {{0, 0}, {2000, 0}, {3000, 1000}, {2000, 2000}, {0, 2000}, {5000, 5000}, {6000, 5000}, {6000, 6000}};
  p.RecalcBounds(1);
  DoubleChemin cut;
  const int n = cut.IntersectWith(&p, -500, 1000, 5000, 1000);
  EXPECT_GE(n, 1);
  for (const CSuperAray& v : cut.vertices) EXPECT_LE(v.x, 3001);
  // Multi-contour operands of the operations window: even-odd, holes kept.
  auto ring = PolygonPath(Rect(0, 0, 4000, 4000));
  auto hole = PolygonPath(Rect(1000, 1000, 2000, 2000));
  ring->m_kinds.insert(ring->m_kinds.end(), hole->m_kinds.begin(), hole->m_kinds.end());
  ring->m_points.insert(ring->m_points.end(), hole->m_points.begin(), hole->m_points.end());
  ring->RecalcBounds(1);
  auto bar = PolygonPath(Rect(-1000, 1800, 6000, 400));
  std::unique_ptr<EPath> diff(CombineEvenOdd(*ring, *bar, 4));
  ASSERT_TRUE(diff);
  EXPECT_NEAR(std::fabs(Area(ToClipper(*diff))), 16e6 - 4e6 - 2 * 1000.0 * 400, 1e4);
  EXPECT_EQ(diff->m_contourCount, 2);
}

TEST(Robust, ManyCirclesWeldWithoutLosingAnyContour) {
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> c(0, 4000000);
  EPathList outer;
  ClipperLib::Clipper peer;
  for (int i = 0; i < 200; ++i) {
    Poly circle = Circle(c(rng), c(rng), 180000 + (i % 5) * 20000, 40);
    peer.AddPath(ToClipper(circle), ClipperLib::ptSubject, true);
    outer.push_back(PolygonPath(circle).release());
  }
  EPath scratch;
  EPathList inner, welded, holes;
  ASSERT_EQ(scratch.WeldElementList(nullptr, outer, inner, welded, holes), 1);
  ClipperLib::Paths peerOut, mine;
  peer.Execute(ClipperLib::ctUnion, peerOut, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
  for (EPathList* l : {&welded, &holes})
    for (EPath* p : *l) {
      auto q = ToClipper(*p);
      mine.insert(mine.end(), q.begin(), q.end());
      delete p;
    }
  int o1, h1, o2, h2;
  CountContours(mine, &o1, &h1, 100);
  CountContours(peerOut, &o2, &h2, 100);
  EXPECT_EQ(o1, o2);
  EXPECT_EQ(h1, h2);
  EXPECT_LT(XorArea(mine, peerOut), 0.005 * std::fabs(Area(peerOut)));
}

// Tiles of a grid of uneven rows and columns, some left out, welded: the
// tiles of a group that share edges lie in one outline, tiles that share
// only corners join no more than the 8-connected groups, every gap the tiles
// close in is a hole, and the tiles' area is covered exactly.
TEST(Robust, TilesThatButtWeldIntoOneOutlinePerGroup) {
  std::mt19937 rng(99);
  std::uniform_int_distribution<int> step(300, 3000), fill(0, 99);
  constexpr int kSide = 7;
  for (int round = 0; round < 30; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    int xs[kSide + 1] = {0}, ys[kSide + 1] = {0};
    for (int k = 1; k <= kSide; ++k) {
      xs[k] = xs[k - 1] + step(rng);
      ys[k] = ys[k - 1] + step(rng);
    }
    bool on[kSide][kSide];
    const int share = 45 + round % 40;
    for (auto& row : on)
      for (bool& cell : row) cell = fill(rng) < share;
    // Groups of tiles (or of gaps) reaching each other across edges, or
    // across corners too; gaps that reach the border are no groups.
    int group[kSide][kSide];
    auto count = [&](bool tiles, bool corners) {
      for (auto& row : group)
        for (int& g : row) g = -1;
      int groups = 0;
      for (int i = 0; i < kSide; ++i)
        for (int j = 0; j < kSide; ++j) {
          if (on[i][j] != tiles || group[i][j] >= 0) continue;
          bool border = false;
          std::vector<std::pair<int, int>> todo{{i, j}};
          group[i][j] = groups;
          while (!todo.empty()) {
            const auto [a, b] = todo.back();
            todo.pop_back();
            border = border || a == 0 || b == 0 || a == kSide - 1 || b == kSide - 1;
            for (int da = -1; da <= 1; ++da)
              for (int db = -1; db <= 1; ++db) {
                const int na = a + da, nb = b + db;
                if ((da == 0) == (db == 0) && !(corners && da != 0)) continue;
                if (na >= 0 && nb >= 0 && na < kSide && nb < kSide && on[na][nb] == tiles && group[na][nb] < 0) {
                  group[na][nb] = group[i][j];
                  todo.push_back({na, nb});
                }
              }
          }
          if (tiles || !border) ++groups;
        }
      return groups;
    };
    const int byCorners = count(true, true);
    const int gaps = count(false, false);
    const int byEdges = count(true, false);  // leaves group[][] to the tiles' edge groups
    EPathList outer, inner, welded, holes;
    double area = 0;
    for (int i = 0; i < kSide; ++i)
      for (int j = 0; j < kSide; ++j) {
        if (!on[i][j]) continue;
        Poly tile = Rect(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]);
        area += static_cast<double>(xs[i + 1] - xs[i]) * (ys[j + 1] - ys[j]);
        outer.push_back(PolygonPath(Poly(tile.rbegin(), tile.rend())).release());  // clockwise
      }
    if (outer.size() < 2) {
      for (EPath* p : outer) delete p;
      continue;
    }
    EPath scratch;
    ASSERT_EQ(scratch.WeldElementList(nullptr, outer, inner, welded, holes), 1);
    EXPECT_GE(static_cast<int>(welded.size()), byCorners);
    EXPECT_LE(static_cast<int>(welded.size()), byEdges);
    EXPECT_EQ(static_cast<int>(holes.size()), gaps);
    double covered = 0;
    std::vector<ClipperLib::Path> outlines;
    for (EPath* p : welded) {
      const ClipperLib::Paths q = ToClipper(*p);
      ASSERT_EQ(q.size(), 1u);
      outlines.push_back(q[0]);
      covered += std::fabs(ClipperLib::Area(q[0]));
    }
    for (EPath* p : holes) covered -= std::fabs(Area(ToClipper(*p)));
    EXPECT_NEAR(covered, area, 1.0);
    // The smallest outline round each tile's centre is its group's.
    std::vector<int> outlineOfGroup(static_cast<std::size_t>(byEdges), -1);
    for (int i = 0; i < kSide; ++i)
      for (int j = 0; j < kSide; ++j) {
        if (!on[i][j]) continue;
        const ClipperLib::IntPoint centre((xs[i] + xs[i + 1]) / 2, (ys[j] + ys[j + 1]) / 2);
        int best = -1;
        for (int k = 0; k < static_cast<int>(outlines.size()); ++k)
          if (ClipperLib::PointInPolygon(centre, outlines[k]) == 1 &&
              (best < 0 || std::fabs(ClipperLib::Area(outlines[k])) < std::fabs(ClipperLib::Area(outlines[best]))))
            best = k;
        ASSERT_GE(best, 0) << "tile " << i << ", " << j << " lies in no outline";
        int& mine = outlineOfGroup[static_cast<std::size_t>(group[i][j])];
        if (mine < 0) mine = best;
        EXPECT_EQ(best, mine) << "tile " << i << ", " << j << " is parted from its neighbours";
      }
    for (EPathList* l : {&outer, &inner, &welded, &holes})
      for (EPath* p : *l) delete p;
  }
}

}  // namespace robust_test
