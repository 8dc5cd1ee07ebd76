// Offsets against the peer: the outer and inner contours of stars, combs,
// spirals and circles compared with the Clipper library's offsets of the
// same polygons.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "offset/contour.h"
#include "offset/tests/peer_support.h"

using namespace peer;

namespace {

struct Shape {
  const char* name;
  Poly poly;
};

std::vector<Shape> Table() {
  return {
      {"square", Rect(0, 0, 100000, 100000)},
      {"circle", Circle(0, 0, 200000, 400)},
      {"star 1 deg", Star(0, 0, 400000, 5, 1.0)},
      {"star 5 deg", Star(0, 0, 400000, 7, 5.0)},
      {"star 10 deg", Star(0, 0, 400000, 9, 10.0)},
      {"comb", Comb(0, 0, 12, 2000, 3000, 60000, 20000)},
      {"spiral", Spiral(0, 0, 4, 9000, 3000)},
      {"lobes", Lobes(0, 0, 300000, 60000, 12, 720)},
  };
}

EPathArray Ours(const Poly& p, double d, int side, int joinStyle) {
  auto path = PolygonPath(p);
  ContourOptions opt;
  opt.joinStyle = joinStyle;
  // Matched joins: miters up to three times the distance, or round joins
  // wherever the corner is not straight.
  opt.miterAllowance = joinStyle == 2 ? 0.0 : 2 * d;
  opt.trimCorners = false;
  EPathArray out;
  BuildPathContours(*path, d, side == 0, side == 1, opt, out);
  return out;
}

}  // namespace

TEST(OffsetPeer, Explore) {
  for (const Shape& s : Table()) {
    for (int side : {0, 1}) {
      for (double d : {2000.0, 5000.0})
      for (int join : {1, 2}) {
        EPathArray ours = Ours(s.poly, d, side, join);
        // Orientation of the polygon decides Clipper's sign: our outer side is away from the interior.
        const double delta = side == 0 ? d : -d;
        ClipperLib::Paths peerOut = PeerOffset(s.poly, delta, join == 1 ? ClipperLib::jtMiter : ClipperLib::jtRound, 3.0, 0.25);
        ClipperLib::Paths mine = ToClipper(ours);
        int o1, h1, o2, h2;
        CountContours(mine, &o1, &h1, 100);
        CountContours(peerOut, &o2, &h2, 100);
        const double area = std::fabs(Area(peerOut));
        const double x = XorArea(mine, peerOut);
        const double gap = BoundaryGap(mine, peerOut);
        std::printf("%-12s join %d side %d d %6.0f: ours %d/%d peer %d/%d  xor %.4f%%  gap %.1f\n", s.name, join, side, d, o1, h1,
                    o2, h2, area > 0 ? 100 * x / area : 0.0, gap);
      }
    }
  }
}

