// Our own path rasteriser: exact coverage, fill rules, agreement with the
// toolkit's painting, batches painted in bands on several threads, the
// coverage cache and the surface's scroll.
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/gfx/draw_queue.h"
#include "platform/gfx/drawing_threads.h"
#include "platform/gfx/ellipse_run.h"
#include "platform/gfx/recording_dc.h"
#include "platform/gfx/graphics.h"
#include "platform/gfx/qt_surface.h"
#include "platform/gfx/scan_raster.h"
#include "platform/gfx/cell_walk.h"
#include "test_util.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace raster_test {

using namespace gdiplus;
using gfx_raster::CoverageMask;

namespace {

// Coverage of pixel (x, y) in a mask (0 where it has none).
int coverageAt(const CoverageMask& m, int x, int y) {
  if (m.empty() || y < m.top || y >= m.bottom()) return 0;
  const std::size_t r = static_cast<std::size_t>(y - m.top);
  for (std::uint32_t i = m.rows[r]; i < m.rows[r + 1]; ++i) {
    const CoverageMask::Run& run = m.runs[i];
    if (x < run.x || x >= run.x + run.len) continue;
    return run.cov >= 0 ? run.cov : m.covs[static_cast<std::size_t>(-run.cov - 1 + (x - run.x))];
  }
  return 0;
}

void addRect(gfx_raster::EdgeList& e, double l, double t, double r, double b, bool clockwise = true) {
  std::vector<gfx_raster::Pt> p = {{l, t}, {r, t}, {r, b}, {l, b}};
  if (!clockwise) std::reverse(p.begin(), p.end());
  for (std::size_t i = 0; i < p.size(); ++i) e.add(p[i], p[(i + 1) % p.size()]);
}

// While it lives, the cell walk takes short edges four at a time in lanes
// (where the processor has them) or every edge alone.
class WalkLanesAllowed {
 public:
  explicit WalkLanesAllowed(bool allowed) : m_lanes(gfx_raster::AllowWalkLanes(allowed)) {}
  ~WalkLanesAllowed() { gfx_raster::AllowWalkLanes(true); }
  WalkLanesAllowed(const WalkLanesAllowed&) = delete;
  WalkLanesAllowed& operator=(const WalkLanesAllowed&) = delete;
  bool lanes() const { return m_lanes; }

 private:
  bool m_lanes;
};

double overlap(double a0, double a1, double b0, double b1) { return std::max(0.0, std::min(a1, b1) - std::max(a0, b0)); }

// Coverage laid over pixels: inside its runs each pixel becomes the colour,
// premultiplied and taken at the pixel's coverage, over what the pixel was
// (x * a / 255 rounded as the painter rounds it), whether runs of coverage
// bytes are laid eight, four or one pixel at a time. Runs of every length
// from one to forty, starting anywhere, their bytes of every kind (nothing,
// full, partial, groups of four of each), runs of one coverage, cut by the
// clip on either side; opaque and translucent colours, on targets with and
// without alpha.
TEST(Raster, PaintMaskLaysTheColourAtEachPixelsCoverageWhateverTheLanes) {
  const auto byteMul = [](std::uint32_t x, std::uint32_t a) {
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      const std::uint32_t t = ((x >> shift) & 0xFFu) * a;
      out |= (((t + (t >> 8) + 0x80u) >> 8) & 0xFFu) << shift;
    }
    return out;
  };
  constexpr int w = 140, h = 40;
  std::mt19937 rng(5);
  CoverageMask m;
  m.top = 0;
  m.left = 0;
  m.right = w;
  int length = 1;
  for (int y = 0; y < h; ++y) {
    m.rows.push_back(static_cast<std::uint32_t>(m.runs.size()));
    for (int x = static_cast<int>(rng() % 5); x < w;) {
      const int len = std::min(length, w - x);
      length = length % 40 + 1;
      const int kind = static_cast<int>(rng() % 6);
      if (kind == 5) {
        const int cov = rng() % 2 ? 255 : static_cast<int>(rng() % 255);
        m.runs.push_back(CoverageMask::Run{x, len, cov});
      } else {
        m.runs.push_back(CoverageMask::Run{x, len, -1 - static_cast<std::int32_t>(m.covs.size())});
        for (int i = 0; i < len; ++i) {
          // Groups of four of nothing or of full coverage, partial bytes.
          const int group = static_cast<int>((i / 4 + rng() % 2) % 3);
          const int c = kind == 0 ? 0 : kind == 1 ? 255 : kind == 2 ? static_cast<int>(rng() % 256)
                                                   : group == 0 ? 0 : group == 1 ? 255 : static_cast<int>(rng() % 256);
          m.covs.push_back(static_cast<std::uint8_t>(c));
        }
      }
      x += len + static_cast<int>(rng() % 4);
    }
  }
  m.rows.push_back(static_cast<std::uint32_t>(m.runs.size()));
  const gfx_raster::Clip clips[] = {{0, 0, w, h}, {3, 2, w - 5, h - 1}};
  int compared = 0;
  for (const std::uint32_t argb : {0xFF2080C0u, 0xFF000000u, 0x80FF4010u, 0x01FFFFFFu, 0x00808080u})
  for (const bool opaqueTarget : {true, false})
  for (const gfx_raster::Clip& clip : clips) {
    std::vector<std::uint32_t> below(static_cast<std::size_t>(w) * h);
    for (std::uint32_t& p : below) p = static_cast<std::uint32_t>(rng()) | (opaqueTarget ? 0xFF000000u : 0u);
    gfx_raster::Paint paint;
    paint.argb = argb;
    paint.opaqueTarget = opaqueTarget;
    const std::uint32_t a = argb >> 24;
    const std::uint32_t premul = a == 255 ? argb : ((byteMul(argb, a) & 0x00FFFFFFu) | (a << 24));
    std::vector<std::uint32_t> expected = below;
    for (int y = clip.top; y < clip.bottom; ++y)
      for (std::uint32_t i = m.rows[static_cast<std::size_t>(y)]; i < m.rows[static_cast<std::size_t>(y) + 1]; ++i) {
        const CoverageMask::Run& run = m.runs[i];
        for (int x = std::max(run.x, clip.left); x < std::min(run.x + run.len, clip.right); ++x) {
          const std::uint32_t c = static_cast<std::uint32_t>(coverageAt(m, x, y));
          std::uint32_t& p = expected[static_cast<std::size_t>(y) * w + x];
          const std::uint32_t src = byteMul(premul, c);
          p = (src + byteMul(p, 255u - (src >> 24))) | (opaqueTarget ? 0xFF000000u : 0u);
        }
      }
    for (const bool lanes : {true, false}) {
      gfx_raster::AllowPaintLanes(lanes);
      std::vector<std::uint32_t> got = below;
      gfx_raster::PaintMask(m, paint, gfx_raster::Target{got.data(), w, w, h}, clip);
      int wrong = 0;
      for (std::size_t i = 0; i < got.size(); ++i) wrong += got[i] != expected[i];
      EXPECT_EQ(wrong, 0) << std::hex << "colour " << argb << (opaqueTarget ? " opaque target" : "")
                          << (lanes ? " in lanes" : " four at a time") << std::dec << " clip " << clip.left;
      ++compared;
    }
    gfx_raster::AllowPaintLanes(true);
  }
  EXPECT_EQ(compared, 40);
}

TEST(Raster, SmoothedCoverageIsTheAreaInsideEachPixel) {
  struct Case {
    double l, t, r, b;
  } cases[] = {{2.25, 3.5, 7.75, 6.25}, {0.1, 0.9, 0.6, 1.3}, {-3.5, 2.0, 4.4, 9.0}, {5.0, 5.0, 6.0, 6.0}};
  for (const Case& c : cases) {
    gfx_raster::EdgeList e;
    addRect(e, c.l, c.t, c.r, c.b);
    CoverageMask m;
    gfx_raster::CoverEdges(e, true, false, gfx_raster::Clip{0, 0, 20, 20}, m);
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) {
        const double area = overlap(x, x + 1, c.l, c.r) * overlap(y, y + 1, c.t, c.b);
        const int expected = std::min(255, static_cast<int>(area * 256.0));
        EXPECT_NEAR(coverageAt(m, x, y), expected, 1) << c.l << "," << c.t << " pixel " << x << "," << y;
      }
  }
}

TEST(Raster, PlainCoverageTakesPixelsWhoseCentreIsInside) {
  gfx_raster::EdgeList e;
  addRect(e, 2.4, 3.6, 6.5, 5.5);
  CoverageMask m;
  gfx_raster::CoverEdges(e, false, false, gfx_raster::Clip{0, 0, 10, 10}, m);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool inside = x + 0.5 >= 2.4 && x + 0.5 < 6.5 && y + 0.5 >= 3.6 && y + 0.5 < 5.5;
      EXPECT_EQ(coverageAt(m, x, y), inside ? 255 : 0) << x << "," << y;
    }
}

TEST(Raster, WindingAndAlternateRulesDifferOnlyWhereFiguresOverlap) {
  struct Case {
    bool sameDirection, evenOdd;
    int overlapCoverage;
  } cases[] = {{true, false, 255}, {true, true, 0}, {false, false, 0}, {false, true, 0}};
  for (const Case& c : cases) {
    gfx_raster::EdgeList e;
    addRect(e, 1, 1, 6, 6);
    addRect(e, 4, 4, 9, 9, c.sameDirection);
    CoverageMask m;
    gfx_raster::CoverEdges(e, true, c.evenOdd, gfx_raster::Clip{0, 0, 12, 12}, m);
    EXPECT_EQ(coverageAt(m, 2, 2), 255);
    EXPECT_EQ(coverageAt(m, 7, 7), 255);
    EXPECT_EQ(coverageAt(m, 4, 4), c.overlapCoverage) << c.sameDirection << c.evenOdd;
    EXPECT_EQ(coverageAt(m, 10, 10), 0);
  }
}

// Signed area of a polygon cut to the square [x, x + 1) x [y, y + 1).
double areaInPixel(const std::vector<gfx_raster::Pt>& poly, int x, int y) {
  std::vector<gfx_raster::Pt> cur = poly, next;
  // Cut by each side of the square in turn: keep where side(p) >= 0.
  const auto cut = [&](auto side, auto cross) {
    next.clear();
    for (std::size_t i = 0; i < cur.size(); ++i) {
      const gfx_raster::Pt a = cur[i], b = cur[(i + 1) % cur.size()];
      const bool ina = side(a) >= 0, inb = side(b) >= 0;
      if (ina) next.push_back(a);
      if (ina != inb) next.push_back(cross(a, b));
    }
    cur.swap(next);
  };
  const auto atX = [](double v) {
    return [v](gfx_raster::Pt a, gfx_raster::Pt b) {
      return gfx_raster::Pt{v, a.y + (b.y - a.y) * (v - a.x) / (b.x - a.x)};
    };
  };
  const auto atY = [](double v) {
    return [v](gfx_raster::Pt a, gfx_raster::Pt b) {
      return gfx_raster::Pt{a.x + (b.x - a.x) * (v - a.y) / (b.y - a.y), v};
    };
  };
  cut([x](gfx_raster::Pt p) { return p.x - x; }, atX(x));
  cut([x](gfx_raster::Pt p) { return x + 1 - p.x; }, atX(x + 1));
  cut([y](gfx_raster::Pt p) { return p.y - y; }, atY(y));
  cut([y](gfx_raster::Pt p) { return y + 1 - p.y; }, atY(y + 1));
  double a = 0;
  for (std::size_t i = 0; i < cur.size(); ++i) {
    const gfx_raster::Pt p = cur[i], q = cur[(i + 1) % cur.size()];
    a += p.x * q.y - q.x * p.y;
  }
  return 0.5 * a;
}

std::vector<gfx_raster::Pt> regularPolygon(double cx, double cy, double r, int sides, double turn = 0,
                                           bool reversed = false) {
  std::vector<gfx_raster::Pt> p;
  for (int k = 0; k < sides; ++k) {
    const double a = turn + 2 * M_PI * (reversed ? -k : k) / sides;
    p.push_back({cx + r * std::cos(a), cy + r * std::sin(a)});
  }
  return p;
}

// The edges of closed polygons, each closing back to its first point.
gfx_raster::EdgeList edgesOf(const std::vector<std::vector<gfx_raster::Pt>>& polys) {
  gfx_raster::EdgeList e;
  for (const auto& p : polys)
    for (std::size_t i = 0; i < p.size(); ++i) e.add(p[i], p[(i + 1) % p.size()]);
  return e;
}

// The polygons' signed areas cut to pixel (x, y), summed.
double areaInPixel(const std::vector<std::vector<gfx_raster::Pt>>& polys, int x, int y) {
  double area = 0;
  for (const auto& p : polys) area += areaInPixel(p, x, y);
  return area;
}

// Small shapes, their edges mostly shorter than a pixel and within one row
// (the common case of thin pens and traced outlines), and shapes whose edges
// cross many rows and cells or the clip's sides, against the exact area of
// the shape inside each pixel, under both rules; the shapes' windings are 0
// or 1 only, so both rules give the same pixels.
TEST(Raster, SmoothedCoverageOfSlantedAndTinyEdgesIsTheAreaInsideEachPixel) {
  using Poly = std::vector<gfx_raster::Pt>;
  struct Case {
    const char* name;
    std::vector<Poly> polys;
    int clipLeft;
    int clipTop = 0, clipBottom = 14;
  } cases[] = {
      {"triangle inside one pixel", {{{3.2, 4.1}, {3.7, 4.3}, {3.4, 4.8}}}, 0},
      {"the same, turning the other way", {{{3.4, 4.8}, {3.7, 4.3}, {3.2, 4.1}}}, 0},
      {"triangle over two pixels of a row", {{{4.8, 2.2}, {5.3, 2.9}, {4.6, 2.7}}}, 0},
      {"sliver along a row", {{{2.1, 5.2}, {9.8, 5.3}, {9.7, 5.7}, {2.2, 5.6}}}, 0},
      {"sliver across a row boundary", {{{2.1, 5.8}, {9.8, 6.3}, {9.7, 6.5}, {2.2, 6.1}}}, 0},
      {"steep sliver down several rows", {{{6.1, 0.3}, {6.5, 0.2}, {7.9, 9.6}, {7.6, 9.8}}}, 0},
      {"sliver reaching left of the clip", {{{0.5, 3.2}, {3.5, 3.4}, {3.4, 3.8}, {0.4, 3.7}}}, 2},
      {"forty sides round a pixel corner", {regularPolygon(6.0, 8.0, 0.9, 40)}, 0},
      {"forty sides inside one pixel", {regularPolygon(9.5, 2.5, 0.4, 40, 0.3)}, 0},
      {"turned square over a few rows", {regularPolygon(10.4, 6.6, 2.3, 4, 0.35)}, 0},
      {"thin ring, empty inside", {regularPolygon(12.0, 6.0, 5.6, 64), regularPolygon(12.0, 6.0, 4.5, 64, 0.1, true)}, 0},
      {"ring reaching left of the clip", {regularPolygon(4.0, 6.0, 5.6, 64), regularPolygon(4.0, 6.0, 4.5, 64, 0.1, true)}, 3},
      // Edges over many rows, cut by the clip's bottom after an odd and an
      // even number of rows, and by its top.
      {"steep sliver cut by the bottom, odd rows", {{{3.3, 8.6}, {4.1, 8.4}, {6.9, 19.5}, {6.2, 19.8}}}, 0, 0, 13},
      {"steep sliver cut by the bottom, even rows", {{{3.3, 8.6}, {4.1, 8.4}, {6.9, 19.5}, {6.2, 19.8}}}, 0, 0, 14},
      {"slanted band cut by the bottom, odd rows", {{{2.5, 9.2}, {3.4, 9.1}, {12.8, 20.0}, {11.9, 20.3}}}, 0, 0, 12},
      {"slanted band cut by the bottom, even rows", {{{2.5, 9.2}, {3.4, 9.1}, {12.8, 20.0}, {11.9, 20.3}}}, 0, 0, 13},
      {"steep sliver cut by the top", {{{13.3, -3.6}, {14.1, -3.4}, {16.9, 9.5}, {16.2, 9.8}}}, 0, 3, 14},
      {"ring cut by the top and the bottom", {regularPolygon(12.0, 6.0, 5.6, 64), regularPolygon(12.0, 6.0, 4.5, 64, 0.1, true)}, 0, 2, 9},
      // Rows where an edge crosses three cells or more, beside rows where
      // it crosses one or two.
      {"shallow triangle over many rows", {{{1.3, 2.2}, {20.7, 5.9}, {2.1, 9.4}}}, 0},
      {"shallow and steep sides in one shape", {{{2.2, 1.1}, {9.6, 2.3}, {10.4, 12.8}, {1.7, 12.1}}}, 0},
      // Sides a few units in the last place off the vertical, across a cell
      // side: the slope is huge there and must not spoil the pixels.
      {"sides a hair off the vertical across a cell side",
       {{{std::nextafter(7.0, 0.0), 1.2}, {std::nextafter(7.0, 9.0), 12.7}, {9.5, 12.7},
         {std::nextafter(9.5, 20.0), 1.2}}},
       0},
      {"the same, over one row",
       {{{std::nextafter(7.0, 0.0), 4.2}, {std::nextafter(7.0, 9.0), 4.9}, {9.5, 4.9}, {9.5, 4.2}}}, 0},
  };
  for (const Case& c : cases) {
    const gfx_raster::EdgeList e = edgesOf(c.polys);
    for (const bool lanes : {true, false})
    for (const bool evenOdd : {false, true}) {
      const WalkLanesAllowed walk(lanes);
      CoverageMask m;
      gfx_raster::CoverEdges(e, true, evenOdd, gfx_raster::Clip{c.clipLeft, c.clipTop, 24, c.clipBottom}, m);
      int covered = 0;
      for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 24; ++x) {
          const double area = areaInPixel(c.polys, x, y);
          const bool clipped = x < c.clipLeft || y < c.clipTop || y >= c.clipBottom;
          const int expected = clipped ? 0 : std::min(255, static_cast<int>(std::fabs(area) * 256.0));
          covered += expected > 0;
          EXPECT_NEAR(coverageAt(m, x, y), expected, 1) << c.name << (evenOdd ? " alternate" : " winding")
                                                        << (walk.lanes() ? " in lanes" : " one by one")
                                                        << " pixel " << x << "," << y;
        }
      EXPECT_GT(covered, 0) << c.name;
    }
  }
}

// Shapes piled two and three deep, both ways round, and rows of a few
// hundred pixels (gaps of every size between the pieces of a row, shapes
// cut by the clip's right side, where their coverage runs on to it): each
// pixel takes the rule applied to the sum of the signed areas of every
// shape inside it (the alternate rule folds every whole turn: 1.4 reads as
// 0.6, 2 as nothing).
TEST(Raster, SmoothedCoverageOfPiledAndWideShapesFollowsTheRuleOnTheSummedArea) {
  using Poly = std::vector<gfx_raster::Pt>;
  const auto bar = [](double l, double t, double r, double b, bool reversed = false) {
    Poly p = {{l, t}, {r, t}, {r, b}, {l, b}};
    if (reversed) std::reverse(p.begin(), p.end());
    return p;
  };
  // Thin bars in one row, the gaps between them growing across the row.
  std::vector<Poly> spaced;
  double x = 1.3;
  for (const int gap : {1, 6, 7, 8, 9, 15, 16, 17, 31, 40, 63, 64, 65}) {
    spaced.push_back(bar(x, 4.2, x + 1.6, 4.7));
    x += 1.6 + gap;
  }
  struct Case {
    const char* name;
    std::vector<Poly> polys;
    bool piled = false;  // some pixel lies over one whole turn deep
    int clipRight = 400;
  } cases[] = {
      {"three discs piled the same way round",
       {regularPolygon(20, 8, 5.3, 48), regularPolygon(23.4, 8.3, 5.3, 48, 0.2), regularPolygon(26.1, 7.6, 5.3, 48, 0.4)},
       true},
      {"two discs turning opposite ways", {regularPolygon(60, 8, 6.2, 40), regularPolygon(64.5, 7.5, 6.2, 40, 0.1, true)}},
      {"bars piled in one row, each under a pixel tall",
       {bar(80.3, 5.1, 150.6, 5.8), bar(100.2, 5.2, 170.9, 5.9), bar(120.5, 5.05, 140.4, 5.95), bar(130.5, 5.5, 135.5, 5.9, true)},
       true},
      {"thin bars with gaps of every size along a row", spaced},
      {"long bars and a slanted band across the row", {bar(2.4, 10.3, 391.6, 11.7), bar(70.2, 10.1, 330.8, 12.9), {{5.5, 13.1}, {380.2, 13.4}, {381.0, 14.9}, {4.5, 14.6}}},
       true},
      {"shapes cut by the clip's right side, partly covered rows among them",
       {bar(150.3, 1.4, 230.0, 1.9), bar(170.7, 2.2, 260.0, 4.6), regularPolygon(199.2, 9.0, 4.4, 36), bar(196.6, 12.3, 210.0, 12.8)},
       false, 200},
  };
  for (const Case& c : cases) {
    const gfx_raster::EdgeList e = edgesOf(c.polys);
    for (const bool evenOdd : {false, true}) {
      CoverageMask m;
      gfx_raster::CoverEdges(e, true, evenOdd, gfx_raster::Clip{0, 0, c.clipRight, 16}, m);
      int covered = 0, folded = 0;
      for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 400; ++x) {
          const double area = areaInPixel(c.polys, x, y);
          int expected = static_cast<int>(std::fabs(area) * 256.0);
          if (evenOdd) {
            expected &= 511;
            folded += expected > 256;
            expected = expected > 256 ? 512 - expected : std::min(expected, 255);
          } else {
            expected = std::min(expected, 255);
          }
          if (x >= c.clipRight) expected = 0;
          covered += expected > 0;
          EXPECT_NEAR(coverageAt(m, x, y), expected, 1) << c.name << (evenOdd ? " alternate" : " winding")
                                                        << " pixel " << x << "," << y;
        }
      EXPECT_GT(covered, 0) << c.name;
      if (evenOdd && c.piled) {
        EXPECT_GT(folded, 0) << c.name << ": no pixel lies over a whole turn deep";
      }
    }
  }
}

// Plain coverage of shapes made of edges shorter than a pixel (most of them
// passing no row's centre, as a thin pen's arcs do), slanted and steep edges,
// ends on a row's centre, and overlapping figures: each pixel against the
// winding number at its centre, counted by brute force from the edges with
// their ends on the 1/64 grid, where an edge holds the centres of the rows
// from its top end (included) to its bottom end (left out).
TEST(Raster, PlainCoverageOfTinyAndSlantedEdgesFollowsTheWindingAtPixelCentres) {
  using Poly = std::vector<gfx_raster::Pt>;
  struct Case {
    const char* name;
    std::vector<Poly> polys;
    bool leavesNone = false;
  } cases[] = {
      {"triangle holding one centre", {{{3.2, 4.1}, {3.9, 4.3}, {3.4, 4.8}}}},
      {"triangle between two rows' centres", {{{3.2, 4.6}, {5.9, 4.7}, {3.4, 5.4}}}, true},
      {"ends on rows' centres", {{{2.5, 3.5}, {8.25, 5.5}, {4.0, 9.5}}}},
      {"steep sliver down many rows", {{{6.1, 0.3}, {6.9, 0.2}, {8.9, 13.6}, {8.1, 13.8}}}},
      {"shallow band", {{{1.3, 2.2}, {22.7, 5.9}, {22.6, 7.1}, {1.1, 3.6}}}},
      {"a ring of a hundred sides", {regularPolygon(12.0, 7.0, 6.3, 100), regularPolygon(12.0, 7.0, 5.0, 100, 0.1, true)}},
      {"a disc of three hundred sides", {regularPolygon(8.0, 6.0, 4.2, 300, 0.2)}},
      {"two discs over each other", {regularPolygon(8.0, 6.0, 4.2, 200, 0.2), regularPolygon(11.0, 7.0, 4.6, 150, 0.4)}},
      {"a disc and a hole turning the other way",
       {regularPolygon(12.0, 7.0, 6.0, 120), regularPolygon(13.0, 7.5, 2.6, 90, 0.3, true)}},
      {"reaching left of the buffer", {{{-3.3, 1.2}, {5.6, 2.9}, {4.7, 11.4}, {-2.5, 12.3}}}},
  };
  auto grid = [](double v) { return std::floor(v * 64.0 + 0.5) / 64.0; };
  for (const Case& c : cases) {
    gfx_raster::EdgeList e;
    struct G {
      double x0, y0, x1, y1;
    };
    std::vector<G> edges;
    for (const Poly& p : c.polys)
      for (std::size_t i = 0; i < p.size(); ++i) {
        const gfx_raster::Pt a = p[i], b = p[(i + 1) % p.size()];
        e.add(a, b);
        edges.push_back(G{grid(a.x), grid(a.y), grid(b.x), grid(b.y)});
      }
    int tiny = 0;
    for (const G& g : edges) tiny += std::ceil(std::min(g.y0, g.y1) - 0.5) >= std::ceil(std::max(g.y0, g.y1) - 0.5);
    for (const bool evenOdd : {false, true}) {
      CoverageMask m;
      gfx_raster::CoverEdges(e, false, evenOdd, gfx_raster::Clip{0, 0, 24, 14}, m);
      int covered = 0;
      for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 24; ++x) {
          const double cx = x + 0.5, cy = y + 0.5;
          int winding = 0;
          for (const G& g : edges) {
            const bool down = g.y1 > g.y0;
            const double ty = down ? g.y0 : g.y1, by = down ? g.y1 : g.y0;
            const double tx = down ? g.x0 : g.x1, bx = down ? g.x1 : g.x0;
            if (!(cy >= ty && cy < by)) continue;
            const double xc = tx + (cy - ty) * (bx - tx) / (by - ty);
            if (std::max(xc, 0.0) <= cx) winding += down ? 1 : -1;
          }
          const bool inside = evenOdd ? (winding & 1) != 0 : winding != 0;
          covered += inside;
          EXPECT_EQ(coverageAt(m, x, y), inside ? 255 : 0)
              << c.name << (evenOdd ? " alternate" : " winding") << " pixel " << x << "," << y;
        }
      EXPECT_EQ(covered == 0, c.leavesNone) << c.name;
    }
    if (std::string(c.name).find("sides") != std::string::npos) {
      EXPECT_GT(tiny * 2, static_cast<int>(edges.size())) << c.name;
    }
  }
}

// Rows whose cells stay empty over runs of every length, inside a shape
// (the coverage carried over the run) and between two shapes (none).
TEST(Raster, CoverageCarriesOverRunsOfEmptyCellsOfEveryLength) {
  gfx_raster::EdgeList e;
  struct Bar {
    double l, r;
  };
  std::vector<std::pair<int, Bar>> bars;
  for (int row = 0; row < 16; ++row) {
    bars.push_back({row, {1.3, 3.6 + row}});                      // filled run of row + 2 cells
    bars.push_back({row, {4.9 + 2 * row, 5.2 + 2 * row + 0.5}});  // after an empty gap of row + 1 cells
  }
  for (const auto& [row, b] : bars) addRect(e, b.l, row + 0.2, b.r, row + 0.9);
  const auto inside = [&](double x, double y) {
    for (const auto& [row, b] : bars)
      if (x >= b.l && x < b.r && y >= row + 0.2 && y < row + 0.9) return true;
    return false;
  };
  for (const bool antialias : {true, false}) {
    CoverageMask m;
    gfx_raster::CoverEdges(e, antialias, false, gfx_raster::Clip{0, 0, 48, 16}, m);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 48; ++x) {
        int expected;
        if (antialias) {
          double area = 0;
          for (const auto& [row, b] : bars) area += overlap(x, x + 1, b.l, b.r) * overlap(y, y + 1, row + 0.2, row + 0.9);
          expected = std::min(255, static_cast<int>(area * 256.0));
        } else {
          expected = inside(x + 0.5, y + 0.5) ? 255 : 0;
        }
        EXPECT_NEAR(coverageAt(m, x, y), expected, antialias ? 1 : 0)
            << (antialias ? "smoothed" : "plain") << " pixel " << x << "," << y;
      }
  }
}

// Paths drawn through the graphics object, for the comparisons below.
struct Scene {
  bool antialias = true;
  float penWidth = 0;  // 0: fills only
  bool curves = false;
  int translucentEvery = 0;  // every n-th fill seen through (0: none)
  bool wavy = false;         // every side a curve
  void draw(CDC* dc, int count, unsigned seed) const {
    Graphics g(dc);
    g.SetSmoothingMode(antialias ? SmoothingModeAntiAlias : SmoothingModeNone);
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(10, 290), col(0, 1);
    for (int i = 0; i < count; ++i) {
      const float cx = pos(rng), cy = pos(rng) * 0.66f;
      GraphicsPath p;
      std::vector<PointF> pts;
      for (int k = 0; k < 14; ++k) {
        const double a = 2 * M_PI * k / 14, r = (k % 2 ? 5.0 : 11.0);
        pts.push_back({static_cast<float>(cx + r * std::cos(a)), static_cast<float>(cy + r * std::sin(a))});
      }
      if (wavy) {
        // Every side bent into an S, as traced outlines are: the control
        // points a third of the way along, pushed three pixels off.
        for (int k = 0; k < 14; ++k) {
          const PointF a = pts[static_cast<std::size_t>(k)], b = pts[static_cast<std::size_t>((k + 1) % 14)];
          p.AddBezier(a.X, a.Y, (2 * a.X + b.X) / 3, (2 * a.Y + b.Y) / 3 + 3, (a.X + 2 * b.X) / 3,
                      (a.Y + 2 * b.Y) / 3 - 3, b.X, b.Y);
        }
      } else if (curves) {
        p.AddBezier(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y + 3, pts[2].X, pts[2].Y - 3, pts[3].X, pts[3].Y);
        p.AddLines(pts.data() + 3, 11);
      } else {
        p.AddLines(pts.data(), 14);
      }
      p.CloseFigure();
      const BYTE alpha = translucentEvery > 0 && i % translucentEvery == 0 ? 140 : 255;
      SolidBrush brush(MakeARGB(alpha, static_cast<BYTE>(col(rng) * 255), static_cast<BYTE>(col(rng) * 255), 90));
      g.FillPath(&brush, &p);
      if (penWidth > 0) {
        Pen pen(MakeARGB(255, 20, 20, 60), penWidth);
        pen.SetLineJoin(LineJoinRound);
        pen.SetStartCap(LineCapRound);
        pen.SetEndCap(LineCapRound);
        g.DrawPath(&pen, &p);
      }
    }
  }
};

int differingPixels(const QImage& a, const QImage& b) {
  int off = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int d = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                              std::abs(qBlue(p) - qBlue(q))});
      if (d > 12) ++off;
    }
  return off;
}

// The pictures of today's painting stay: at most 0.2 % of the pixels may
// differ by more than 12 from what the toolkit paints.
TEST(Raster, PaintsWhatTheToolkitPaintsWithinTheReferenceTolerance) {
  struct Case {
    const char* name;
    Scene scene;
  } cases[] = {{"smoothed fills", {true, 0, true}},
               {"plain fills", {false, 0, true}},
               {"smoothed one-pixel pens", {true, 0.6f, true}},
               {"smoothed 1.3 pixel pens", {true, 1.3f, false}},
               {"plain 1.3 pixel pens", {false, 1.3f, false}},
               {"smoothed 1.3 pixel pens on curves", {true, 1.3f, true, 0, true}},
               {"smoothed 3 pixel pens on curves", {true, 3.0f, true, 0, true}},
               {"plain 1.3 pixel pens on curves", {false, 1.3f, true, 0, true}},
               {"plain one-pixel pens on curves", {false, 0.6f, true, 0, true}}};
  for (const Case& c : cases) {
    QImage images[2];
    for (int k = 0; k < 2; ++k) {
      SetToolkitPathPainting(k == 1);
      images[k] = makeImage(300, 200, RGB(255, 255, 255));
      auto dc = CreateImageDC(&images[k]);
      c.scene.draw(dc.get(), 60, 3);
    }
    SetToolkitPathPainting(false);
    EXPECT_LE(differingPixels(images[0], images[1]), 300 * 200 / 500) << c.name;
  }
}

// A batch on a surface is painted in bands of rows on several threads,
// with the very bytes of one thread; painting again from the kept coverage
// gives them too.
TEST(Raster, BandsOnSeveralThreadsGiveTheBytesOfOneThread) {
  const int saved = DrawingThreads();
  struct Case {
    const char* name;
    Scene scene;
  } cases[] = {{"smoothed 2.5 pixel pens on curves", {true, 2.5f, true}},
               {"smoothed one-pixel pens on wavy sides", {true, 0.6f, true, 0, true}},
               {"plain one-pixel pens on curves", {false, 0.6f, true}},
               {"plain fills on wavy sides", {false, 0, false, 0, true}}};
  for (const Case& c : cases) {
    const Scene& scene = c.scene;
    struct Run {
      int threads;
      bool keepCoverage;
    } runs[] = {{1, false}, {4, false}, {3, true}, {8, true}};
    std::vector<QImage> pictures;
    for (const Run& r : runs) {
      SetDrawingThreads(r.threads);
      if (!r.keepCoverage) SetDrawingCacheBudget(0);
      else SetDrawingCacheBudget(std::size_t(64) << 20);
      QImage img = noiseImage(300, 200);
      CSurface surface;
      SetSurfaceImage(surface, &img);
      {
        CClientDC dc(&surface);
        CDrawBatch batch(&dc);
        scene.draw(&dc, 120, 9);
        // Direct pixel work in the middle of the batch completes what is
        // queued first.
        dc.SetROP2(R2_NOTXORPEN);
        dc.MoveTo(0, 0);
        dc.LineTo(299, 199);
        scene.draw(&dc, 40, 10);
      }
      if (r.keepCoverage) {
        // Again, from the kept coverage.
        img = noiseImage(300, 200);
        CClientDC dc(&surface);
        CDrawBatch batch(&dc);
        scene.draw(&dc, 120, 9);
        dc.SetROP2(R2_NOTXORPEN);
        dc.MoveTo(0, 0);
        dc.LineTo(299, 199);
        scene.draw(&dc, 40, 10);
      }
      SetSurfaceImage(surface, nullptr);
      pictures.push_back(img);
    }
    SetDrawingThreads(saved);
    SetDrawingCacheBudget(std::size_t(256) << 20);
    for (std::size_t i = 1; i < pictures.size(); ++i) EXPECT_TRUE(pictures[i] == pictures[0]) << c.name << ", run " << i;
    // And the same without a batch, each call traced and painted at once.
    QImage direct = noiseImage(300, 200);
    {
      auto dc = CreateImageDC(&direct);
      scene.draw(dc.get(), 120, 9);
      dc->SetROP2(R2_NOTXORPEN);
      dc->MoveTo(0, 0);
      dc->LineTo(299, 199);
      scene.draw(dc.get(), 40, 10);
    }
    EXPECT_TRUE(direct == pictures[0]) << c.name;
  }
}

// The painting threads trace what a batch queues while the caller goes on
// queueing: a batch longer than one queue holds, with the number of
// threads changed halfway (the threads then stop with work handed to them)
// keeps the bytes of one thread.
TEST(Raster, CoverageTracedWhileABatchFillsKeepsTheBytesOfOneThread) {
  const int saved = DrawingThreads();
  const Scene scene{true, 1.3f, true, 5, true};
  struct Run {
    int first, second;  // threads for each half of the batch
  } runs[] = {{1, 1}, {8, 8}, {6, 2}, {3, 1}};
  std::vector<QImage> pictures;
  for (const Run& r : runs) {
    SetDrawingCacheBudget(0);
    SetDrawingThreads(r.first);
    QImage img = noiseImage(300, 200);
    CSurface surface;
    SetSurfaceImage(surface, &img);
    {
      CClientDC dc(&surface);
      CDrawBatch batch(&dc);
      scene.draw(&dc, 4500, 21);
      SetDrawingThreads(r.second);
      scene.draw(&dc, 4500, 22);
    }
    SetSurfaceImage(surface, nullptr);
    pictures.push_back(img);
  }
  SetDrawingThreads(saved);
  SetDrawingCacheBudget(std::size_t(256) << 20);
  for (std::size_t i = 1; i < pictures.size(); ++i) EXPECT_TRUE(pictures[i] == pictures[0]) << "run " << i;
  EXPECT_FALSE(pictures[0] == noiseImage(300, 200));
}

// A solid rectangle filled on a noise picture, under a clip of one
// rectangle less some holes: each pixel of the rectangle within the clip
// takes the colour, every other keeps its noise.
struct SolidFill {
  const char* name;
  int w, h;
  RECT fill, clip;
  std::vector<RECT> holes;
  COLORREF color;
};

QImage filledAtOnce(const SolidFill& c, unsigned seed) {
  QImage img = noiseImage(c.w, c.h, seed);
  auto dc = CreateImageDC(&img);
  dc->IntersectClipRect(c.clip.left, c.clip.top, c.clip.right, c.clip.bottom);
  for (const RECT& h : c.holes) dc->ExcludeClipRect(h.left, h.top, h.right, h.bottom);
  dc->FillSolidRect(&c.fill, c.color);
  return img;
}

void expectFilledExactly(const SolidFill& c, const QImage& img, unsigned seed, const std::string& how) {
  const QImage before = noiseImage(c.w, c.h, seed);
  auto in = [](const RECT& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  const QRgb want = qRgb(GetRValue(c.color), GetGValue(c.color), GetBValue(c.color));
  int wrong = 0;
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      bool covered = in(c.fill, x, y) && in(c.clip, x, y);
      for (const RECT& h : c.holes) covered = covered && !in(h, x, y);
      const QRgb got = img.pixel(x, y);
      if (got != (covered ? want : before.pixel(x, y)) && ++wrong <= 3)
        ADD_FAILURE() << c.name << ", " << how << ": pixel " << x << ", " << y << (covered ? " not filled" : " filled");
    }
  EXPECT_EQ(wrong, 0) << c.name << ", " << how;
}

const std::vector<SolidFill>& solidFills() {
  static const std::vector<SolidFill> fills = {
      {"a small rectangle", 300, 200, {3, 5, 290, 190}, {0, 0, 300, 200}, {}, RGB(255, 255, 255)},
      {"most of a large picture, in white", 1200, 900, {0, 0, 1200, 900}, {37, 11, 1191, 877}, {}, RGB(255, 255, 255)},
      {"a large rectangle in a colour of unlike bytes", 1100, 700, {1, 2, 1099, 699}, {0, 0, 1100, 700}, {}, RGB(12, 200, 77)},
      {"rows of spans of every length around holes", 1000, 800, {5, 3, 998, 797}, {0, 0, 1000, 800},
       {{7, 30, 8, 95}, {10, 30, 12, 95}, {15, 40, 18, 700}, {22, 40, 30, 41}, {400, 33, 401, 799}, {500, 64, 997, 96},
        {0, 400, 1000, 431}},
       RGB(250, 5, 130)},
      {"a clip wholly outside", 900, 600, {0, 0, 900, 600}, {900, 600, 950, 650}, {}, RGB(0, 0, 0)},
  };
  return fills;
}

// Large solid fills are shared out among the painting threads by runs of
// rows: on any number of threads, under any clip, they lay exactly the
// pixels of the rectangle within the clip.
TEST(Raster, SolidFillsLayExactlyTheirPixelsOnAnyNumberOfThreads) {
  const int saved = DrawingThreads();
  for (int threads : {1, 2, 8}) {
    SetDrawingThreads(threads);
    unsigned seed = 40;
    for (const SolidFill& c : solidFills()) {
      ++seed;
      expectFilledExactly(c, filledAtOnce(c, seed), seed, std::to_string(threads) + " threads");
    }
  }
  SetDrawingThreads(saved);
}

// Pictures filled at once from within work handed to the drawing threads
// (each task its own picture) are filled there, whole.
TEST(Raster, SolidFillsFromWorkOnTheDrawingThreadsAreFilledWhole) {
  const int saved = DrawingThreads();
  SetDrawingThreads(4);
  const std::vector<SolidFill>& fills = solidFills();
  std::vector<QImage> pictures(fills.size());
  RunOnDrawingThreads(static_cast<int>(fills.size()), [&](int i) {
    pictures[static_cast<std::size_t>(i)] = filledAtOnce(fills[static_cast<std::size_t>(i)], 90u + static_cast<unsigned>(i));
  });
  SetDrawingThreads(saved);
  for (std::size_t i = 0; i < fills.size(); ++i)
    expectFilledExactly(fills[i], pictures[i], 90u + static_cast<unsigned>(i), "filled on a drawing thread");
}

// Kept coverages live in blocks carved by the painting threads and handed
// back by whichever thread drops the last one: every kept copy holds its
// own tables (none overlaps another, large ones included), and a store
// emptied and refilled reuses its blocks instead of growing.
TEST(Raster, KeptCoveragesHoldTheirOwnTablesAndTheirBlocksAreReused) {
  const int saved = DrawingThreads();
  SetDrawingThreads(4);
  SetDrawingCacheBudget(std::size_t(256) << 20);
  // Framed rectangles of many sizes; every 97th is 60 tall stripes, whose
  // tables are too large for a shared block.
  auto source = [](int i, CoverageMask& m) {
    gfx_raster::EdgeList e;
    const double l = 0.37 * (i % 13), t = 0.61 * (i % 7);
    if (i % 97 == 0) {
      for (int k = 0; k < 60; ++k) addRect(e, l + 30.3 * k, t, l + 30.3 * k + 3.3 + 0.1 * (i % 5), t + 1000.0);
    } else {
      const double w = 3.3 + (i % 41), h = 2.7 + (i % 23);
      addRect(e, l, t, l + w, t + h);
      addRect(e, l + 1.5, t + 1.25, l + w * 0.5, t + h * 0.5, false);
    }
    gfx_raster::CoverEdges(e, i % 3 != 0, false, gfx_raster::Clip{0, 0, 1920, 1080}, m);
  };
  auto same = [](const CoverageMask& m, const gfx_detail::KeptMask& k) {
    if (m.top != k.top || m.rowCount() != k.rowCount || m.left != k.left || m.right != k.right ||
        m.runs.size() != k.runCount)
      return false;
    return std::equal(m.rows.begin(), m.rows.end(), k.rows) &&
           std::equal(m.covs.begin(), m.covs.end(), k.covs) &&
           std::equal(m.runs.begin(), m.runs.end(), k.runs, [](const CoverageMask::Run& a, const CoverageMask::Run& b) {
             return a.x == b.x && a.len == b.len && a.cov == b.cov;
           });
  };
  const int count = 3000;
  std::vector<gfx_detail::MaskPtr> kept(count);
  auto fill = [&] {
    gfx_detail::ParallelFor(count / 50, [&](int c) {
      CoverageMask m;
      for (int i = c * 50; i < (c + 1) * 50; ++i) {
        source(i, m);
        kept[static_cast<std::size_t>(i)] = gfx_detail::KeepMask(m);
      }
    });
  };
  const std::size_t before = gfx_detail::MaskStoreBytes();
  fill();
  const std::size_t filled = gfx_detail::MaskStoreBytes();
  std::size_t tables = 0;
  CoverageMask m;
  for (int i = 0; i < count; ++i) {
    source(i, m);
    ASSERT_TRUE(same(m, *kept[static_cast<std::size_t>(i)])) << "coverage " << i;
    tables += kept[static_cast<std::size_t>(i)]->bytes();
  }
  EXPECT_GE(filled, tables);
  EXPECT_GT(kept[97]->bytes(), std::size_t(256) << 10);
  // Dropped on other threads than the ones that kept them, in another order.
  gfx_detail::ParallelFor(count / 50, [&](int c) {
    for (int i = count - 1 - c; i >= 0; i -= count / 50) kept[static_cast<std::size_t>(i)].reset();
  });
  fill();
  EXPECT_LE(gfx_detail::MaskStoreBytes(), filled + (std::size_t(4) << 20)) << "refilled blocks are reused";
  for (int i = 0; i < count; i += 7) {
    source(i, m);
    ASSERT_TRUE(same(m, *kept[static_cast<std::size_t>(i)])) << "refilled coverage " << i;
  }
  // A store with no budget gives its emptied blocks back: at most the
  // blocks the threads are carving stay.
  for (auto& k : kept) k.reset();
  SetDrawingCacheBudget(0);
  EXPECT_LE(gfx_detail::MaskStoreBytes(), before + (std::size_t(4) << 20));
  SetDrawingCacheBudget(std::size_t(256) << 20);
  SetDrawingThreads(saved);
}

// Smoothed pens split their curves, round joins and caps no finer than a
// few hundredths of a pixel: far fewer edges for thin pens, and every
// pixel within a few levels of the finest split, for thin and wide pens.
TEST(Raster, PenSidesSplitNoFinerThanAFewHundredthsOfAPixel) {
  struct Case {
    double width;
    gfx_raster::Join join;
    bool fewerEdges;  // a quarter fewer: a thin pen's round joins were cut far finer than needed
  } cases[] = {{1.3, gfx_raster::Join::Round, true},
               {2.5, gfx_raster::Join::Round, true},
               {18.0, gfx_raster::Join::Round, false},
               {1.3, gfx_raster::Join::Miter, false},
               {9.0, gfx_raster::Join::Miter, false}};
  // A star of lines and curves, with a sharp turn.
  gfx_raster::Outline star;
  for (int k = 0; k <= 24; ++k) {
    const double a = 2 * M_PI * k / 24, r = (k % 2 ? 9.0 : 21.0);
    const gfx_raster::Pt p{40.3 + r * std::cos(a), 30.7 + r * std::sin(a)};
    if (k == 0) star.moveTo(p);
    else if (k % 3 == 0) star.cubicTo({p.x + 6, p.y - 4}, {p.x - 5, p.y + 7}, p, 0.25);
    else star.lineTo(p);
  }
  star.close();
  star.finish();
  // The star's pen edges at the finest split and at `nearEnough`.
  auto strokeEdges = [&star](const Case& c, double nearEnough, gfx_raster::EdgeList& fine,
                             gfx_raster::EdgeList& coarse) {
    gfx_raster::StrokeStyle st;
    st.width = c.width;
    st.join = c.join;
    gfx_raster::AppendStrokeEdges(star, st, fine);
    st.nearEnough = nearEnough;
    gfx_raster::AppendStrokeEdges(star, st, coarse);
  };
  // Split distances, and the most a pixel may move against the fine split:
  // a piece at most 3/4 of the distance off its curve moves a pixel's
  // coverage by a fraction of that.
  struct Split {
    double nearEnough;
    int worstLevels;
  } splits[] = {{0.03, 10}, {0.08, 16}};
  std::size_t thinEdges[2] = {0, 0};  // the 1.3 px round pen at each split
  for (const Split& s : splits) {
    for (const Case& c : cases) {
      gfx_raster::EdgeList fine, coarse;
      strokeEdges(c, s.nearEnough, fine, coarse);
      EXPECT_LE(coarse.edges().size(), fine.edges().size()) << c.width;
      if (c.fewerEdges) {
        EXPECT_LT(coarse.edges().size() * 4, fine.edges().size() * 3) << c.width;
      }
      CoverageMask a, b;
      const gfx_raster::Clip clip{0, 0, 90, 70};
      gfx_raster::CoverEdges(fine, true, false, clip, a);
      gfx_raster::CoverEdges(coarse, true, false, clip, b);
      int worst = 0, covered = 0;
      for (int y = 0; y < 70; ++y)
        for (int x = 0; x < 90; ++x) {
          worst = std::max(worst, std::abs(coverageAt(a, x, y) - coverageAt(b, x, y)));
          covered += coverageAt(a, x, y) > 0;
        }
      EXPECT_LE(worst, s.worstLevels) << c.width << " split " << s.nearEnough;
      EXPECT_GT(covered, 100) << c.width;
      if (&c == &cases[0]) thinEdges[&s - splits] = coarse.edges().size();
    }
  }
  // The wider split leaves the thin pen fewer edges still.
  EXPECT_LT(thinEdges[1], thinEdges[0]);
  // Plain pens split at 0.03 px: a pixel changes only where its centre lies
  // within a few hundredths of the pen's edge (at most one in 200 of the
  // pixels the pen covers), and thin round pens lose a quarter of their
  // edges.
  for (const Case& c : cases) {
    gfx_raster::EdgeList fine, coarse;
    strokeEdges(c, 0.03, fine, coarse);
    if (c.fewerEdges) {
      EXPECT_LT(coarse.edges().size() * 4, fine.edges().size() * 3) << c.width;
    }
    CoverageMask a, b;
    const gfx_raster::Clip clip{0, 0, 90, 70};
    gfx_raster::CoverEdges(fine, false, false, clip, a);
    gfx_raster::CoverEdges(coarse, false, false, clip, b);
    int moved = 0, covered = 0;
    for (int y = 0; y < 70; ++y)
      for (int x = 0; x < 90; ++x) {
        moved += coverageAt(a, x, y) != coverageAt(b, x, y);
        covered += coverageAt(a, x, y) > 0;
      }
    EXPECT_GT(covered, 100) << c.width;
    EXPECT_LE(moved * 200, covered) << c.width << " plain";
  }
}

// A stroke offsets the curves themselves: an outline that keeps its curves
// unflattened gives the very edges of one whose curves were flattened, on
// open and closed paths, tiny and far-off curves, a curve that comes back to
// its start and one whose end lies within the dropped step of its start;
// and its bounds take in the curves' control points. (Within a quarter
// pixel a loop is left out: the flattened one ends at its last point kept,
// short of its end.)
TEST(Raster, StrokesOfOutlinesKeepingTheirCurvesLayTheEdgesOfFlattenedOnes) {
  struct Case {
    const char* name;
    double ox, oy, scale;
    bool closed;
  } cases[] = {{"page", 40.3, 30.7, 1.0, true},
               {"open", 40.3, 30.7, 1.0, false},
               {"tiny", 12.125, 9.5, 0.02, true},
               {"far", 4.0e6 + 0.37, -3.0e6 + 0.61, 3.0, true},
               {"cells", 40.0, 30.0, 1.0, true}};
  for (const Case& c : cases) {
    auto build = [&c](gfx_raster::Outline& o) {
      o.minStep = 0.25;
      auto at = [&c](double x, double y) { return gfx_raster::Pt{c.ox + c.scale * x, c.oy + c.scale * y}; };
      for (int k = 0; k <= 18; ++k) {
        const double a = 2 * M_PI * k / 18, r = (k % 2 ? 9.0 : 21.0);
        const gfx_raster::Pt p = at(r * std::cos(a), r * std::sin(a));
        if (k == 0) o.moveTo(p);
        else if (k % 3 == 0) o.cubicTo({p.x + 6 * c.scale, p.y - 4 * c.scale}, {p.x - 5 * c.scale, p.y + 7 * c.scale}, p, 0.25);
        else o.lineTo(p);
        if (k == 7 && c.scale >= 1) {
          // A loop back to where it stands, and a curve ending 0.1 px on.
          o.cubicTo(at(r * std::cos(a) + 8, r * std::sin(a) - 3), at(r * std::cos(a) + 8, r * std::sin(a) + 3), p, 0.25);
          o.cubicTo({p.x + 2, p.y + 1}, {p.x - 2, p.y + 1}, {p.x + 0.1, p.y}, 0.25);
        }
      }
      if (c.closed) o.close();
      o.finish();
    };
    gfx_raster::Outline flat, kept;
    kept.curvesKept = true;
    build(flat);
    build(kept);
    if (c.scale >= 1) {
      EXPECT_LT(kept.points().size() * 2, flat.points().size()) << c.name;
    }
    for (double width : {1.3, 2.5, 9.0}) {
      gfx_raster::StrokeStyle st;
      st.width = width;
      st.join = gfx_raster::Join::Round;
      st.nearEnough = 0.08;
      st.joinArcSag = 0.08;
      gfx_raster::EdgeList a, b;
      gfx_raster::AppendStrokeEdges(flat, st, a);
      gfx_raster::AppendStrokeEdges(kept, st, b);
      ASSERT_EQ(a.edges().size(), b.edges().size()) << c.name << " " << width;
      ASSERT_GT(a.edges().size(), 100u);
      for (std::size_t i = 0; i < a.edges().size(); ++i) {
        const gfx_raster::Edge &e = a.edges().first[i], &f = b.edges().first[i];
        ASSERT_TRUE(e.x0 == f.x0 && e.y0 == f.y0 && e.x1 == f.x1 && e.y1 == f.y1) << c.name << " " << width << " edge " << i;
      }
    }
    // The flattened curves lie within the kept outline's bounds.
    double l0, t0, r0, b0, l1, t1, r1, b1;
    ASSERT_TRUE(flat.bounds(l0, t0, r0, b0));
    ASSERT_TRUE(kept.bounds(l1, t1, r1, b1));
    EXPECT_TRUE(l1 <= l0 && t1 <= t0 && r1 >= r0 && b1 >= b0) << c.name;
  }
}

// A curve that comes back to its start, all its points within the dropped
// step of it, ends at its last point kept: the pen's ends and joins there
// follow that point's direction, whether the outline keeps its curves or
// flattens them. (On a wide pen with flat ends the direction turns whole
// pixels over.)
TEST(Raster, StrokesOfTinyLoopsAreTheSameFromKeptAndFlattenedCurves) {
  using gfx_raster::Pt;
  struct Case {
    const char* name;
    Pt start, c1, c2;
    bool lineBefore;
  } cases[] = {{"loop alone", {0.5, 7.5}, {0.5, 7.5}, {0.145, 8.0}, false},
               {"loop after a line", {40.0, 20.0}, {40.0, 20.0}, {40.0, 20.08}, true},
               {"loop of a fifth of a pixel", {60.25, 30.5}, {60.45, 30.5}, {60.45, 30.6}, true}};
  for (const Case& c : cases) {
    auto build = [&c](gfx_raster::Outline& o) {
      o.minStep = 0.25;
      if (c.lineBefore) {
        o.moveTo(Pt{c.start.x - 15.0, c.start.y + 4.0});
        o.lineTo(c.start);
      } else {
        o.moveTo(c.start);
      }
      o.cubicTo(c.c1, c.c2, c.start, 0.25);
      o.lineTo(Pt{c.start.x + 12.0, c.start.y + 9.0});
      o.finish();
    };
    gfx_raster::Outline flat, kept;
    kept.curvesKept = true;
    build(flat);
    build(kept);
    for (const double width : {1.5, 2.0, 12.7}) {
      for (const gfx_raster::Join join : {gfx_raster::Join::Bevel, gfx_raster::Join::Miter, gfx_raster::Join::Round}) {
        gfx_raster::StrokeStyle st;
        st.width = width;
        st.join = join;
        st.nearEnough = 0.08;
        st.joinArcSag = 0.08;
        gfx_raster::EdgeList a, b;
        gfx_raster::AppendStrokeEdges(flat, st, a);
        gfx_raster::AppendStrokeEdges(kept, st, b);
        ASSERT_EQ(a.edges().size(), b.edges().size()) << c.name << " " << width;
        for (std::size_t i = 0; i < a.edges().size(); ++i) {
          const gfx_raster::Edge &e = a.edges().first[i], &f = b.edges().first[i];
          ASSERT_TRUE(e.x0 == f.x0 && e.y0 == f.y0 && e.x1 == f.x1 && e.y1 == f.y1)
              << c.name << " " << width << " edge " << i;
        }
      }
    }
  }
}

// The bounds of an edge list, found in one pass, are those of comparing
// every end in turn as std::min and std::max do, an end that is not a
// number included.
TEST(Raster, EdgeBoundsAreTheLeastAndGreatestEnds) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<double> u(-50.0, 50.0);
  const double nan = std::nan("");
  for (int round = 0; round < 4; ++round) {
    gfx_raster::EdgeList list;
    EXPECT_EQ(list.bounds().left, 0.0);
    double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
    for (int i = 0; i < 300; ++i) {
      gfx_raster::Pt p{u(rng), u(rng)}, q{u(rng), u(rng)};
      if (round == 1 && i == 17) p.x = nan;
      if (round == 2 && i == 0) q.y = nan;
      if (round == 3 && i % 50 == 0) q = gfx_raster::Pt{-0.0, p.y};  // a horizontal edge is left out
      if (round == 3 && i % 50 == 0) p.y = q.y;
      list.add(p, q);
      if (p.y == q.y) continue;
      l = std::min(l, std::min(p.x, q.x));
      r = std::max(r, std::max(p.x, q.x));
      t = std::min(t, std::min(p.y, q.y));
      b = std::max(b, std::max(p.y, q.y));
    }
    const gfx_raster::EdgeList::Bounds box = list.bounds();
    auto same = [](double x, double y) { return (std::isnan(x) && std::isnan(y)) || (x == y && std::signbit(x) == std::signbit(y)); };
    EXPECT_TRUE(same(box.left, l)) << round;
    EXPECT_TRUE(same(box.top, t)) << round;
    EXPECT_TRUE(same(box.right, r)) << round;
    EXPECT_TRUE(same(box.bottom, b)) << round;
    list.clear();
    EXPECT_TRUE(list.empty());
    EXPECT_EQ(list.bounds().right, 0.0);
  }
}

// A narrow shape's rows are swept to the buffer's end, a wide one's only
// over the cells its edges touched: the same coverage bytes either way
// (both from each row's first touched cell). Each shape is
// traced alone (narrow) and beside a small square far to its right, which
// widens the buffer without changing the shape's own cells; on a star, a
// square on the cell borders, a sliver far thinner than a pixel, a shape
// cut by the clip's side and one a million pixels out.
TEST(Raster, NarrowAndWideBuffersLayTheSameCoverage) {
  using gfx_raster::Pt;
  struct Case {
    const char* name;
    std::vector<std::vector<Pt>> polys;
    gfx_raster::Clip clip;
  };
  std::vector<Pt> star;
  for (int j = 0; j < 50; ++j) {
    const double a = 2 * M_PI * j / 50, r = j % 2 ? 7.8 : 13.0;
    star.push_back(Pt{30.37 + r * std::cos(a), 20.61 + r * std::sin(a)});
  }
  std::vector<Pt> farStar;
  for (const Pt& p : star) farStar.push_back(Pt{p.x + 1.0e6, p.y + 2.0e5});
  const Case cases[] = {
      {"star", {star}, {0, 0, 400, 100}},
      {"borders", {{{5, 3}, {21, 3}, {21, 19}, {5, 19}}}, {0, 0, 400, 100}},
      {"sliver", {{{10.2, 4.1}, {40.7, 30.9}, {10.21, 4.1}}}, {0, 0, 400, 100}},
      {"cut", {star}, {25, 0, 400, 100}},
      {"far", {farStar}, {1000000, 200000, 1000400, 200100}},
      // Its rows' sums, four cells at a time, round differently unless the
      // fours start at the same cell.
      {"crossed", {{{8.25, 9.875}, {2, 3.75}, {17.625, 27.875}, {1.125, 5.75}, {18.25, 18.125}}}, {0, 0, 400, 100}},
  };
  for (const Case& c : cases) {
    // The stroke of the shape's outline and the shape itself.
    gfx_raster::Outline outline;
    for (const auto& poly : c.polys) {
      outline.moveTo(poly[0]);
      for (std::size_t i = 1; i < poly.size(); ++i) outline.lineTo(poly[i]);
      outline.close();
    }
    outline.finish();
    for (int stroke = 0; stroke < 2; ++stroke) {
      gfx_raster::EdgeList narrow;
      if (stroke) {
        gfx_raster::StrokeStyle st;
        st.width = 1.3;
        st.join = gfx_raster::Join::Round;
        st.nearEnough = 0.08;
        st.joinArcSag = 0.08;
        gfx_raster::AppendStrokeEdges(outline, st, narrow);
      } else {
        gfx_raster::AppendFillEdges(outline, narrow);
      }
      gfx_raster::EdgeList wide = narrow;
      const double x = c.clip.left + 300.5, y = narrow.top() + 1.25;
      addRect(wide, x, y, x + 2, y + 2);
      ASSERT_LE(narrow.right() - narrow.left(), 60.0) << c.name;
      for (bool evenOdd : {false, true}) {
        CoverageMask a, b;
        gfx_raster::CoverEdges(narrow, true, evenOdd, c.clip, a);
        gfx_raster::CoverEdges(wide, true, evenOdd, c.clip, b);
        ASSERT_FALSE(a.empty()) << c.name;
        int covered = 0;
        for (int py = c.clip.top; py < c.clip.bottom; ++py)
          for (int px = c.clip.left; px < c.clip.left + 100; ++px) {
            ASSERT_EQ(coverageAt(a, px, py), coverageAt(b, px, py)) << c.name << " stroke " << stroke << " at " << px << "," << py;
            covered += coverageAt(a, px, py) > 0;
          }
        EXPECT_GT(covered, 0) << c.name;
        EXPECT_EQ(coverageAt(b, c.clip.left + 301, static_cast<int>(y) + 1), 255) << c.name;
      }
    }
  }
}

// Rows whose cells holding sums run over the end of a 64-cell word, with
// gaps of empty cells just under, at and over the length a row keeps as one
// coverage, keep the area of every pixel.
TEST(Raster, CoverageOfRunsOverWordEndsAndGapsOfEveryLengthIsTheArea) {
  struct Bar {
    double l, r;
  };
  std::vector<std::pair<int, Bar>> bars;
  for (int row = 0; row < 12; ++row) {
    const double start = 60.3 + row * 0.5;  // slanted ends across cells 60..66
    bars.push_back({row, {start, start + 2.4}});
    const double gap = 5 + row;  // empty cells between the two bars
    bars.push_back({row, {start + 3.4 + gap, start + 3.4 + gap + 1.7}});
    bars.push_back({row, {126.6 - row * 0.3, 130.2}});  // over the second word's end
  }
  gfx_raster::EdgeList e;
  for (const auto& [row, b] : bars) {
    // Slanted left sides, so that the runs are several cells long.
    e.add({b.l, row + 0.1}, {b.r, row + 0.1});
    e.add({b.r, row + 0.1}, {b.r + 0.3, row + 0.95});
    e.add({b.r + 0.3, row + 0.95}, {b.l - 1.6, row + 0.95});
    e.add({b.l - 1.6, row + 0.95}, {b.l, row + 0.1});
  }
  // Each bar: a trapezoid whose sides run from (l, top) to (l - 1.6, bottom)
  // and from (r, top) to (r + 0.3, bottom); its area over a pixel, sampled
  // finely.
  auto areaAt = [&](int x, int y) {
    double area = 0;
    constexpr int kSteps = 200;
    for (const auto& [row, b] : bars) {
      const double y0 = std::max<double>(y, row + 0.1), y1 = std::min<double>(y + 1, row + 0.95);
      for (int k = 0; k < kSteps; ++k) {
        const double yy = y0 + (y1 - y0) * (k + 0.5) / kSteps;
        if (!(y1 > y0)) break;
        const double f = (yy - (row + 0.1)) / 0.85;
        area += overlap(x, x + 1, b.l - 1.6 * f, b.r + 0.3 * f) * (y1 - y0) / kSteps;
      }
    }
    return area;
  };
  CoverageMask m;
  gfx_raster::CoverEdges(e, true, false, gfx_raster::Clip{0, 0, 160, 12}, m);
  int covered = 0;
  for (int y = 0; y < 12; ++y)
    for (int x = 0; x < 160; ++x) {
      const int expected = std::min(255, static_cast<int>(areaAt(x, y) * 256.0));
      EXPECT_NEAR(coverageAt(m, x, y), expected, 2) << "pixel " << x << "," << y;
      covered += expected > 0;
    }
  EXPECT_GT(covered, 12 * 12);
}

// A round join sweeps from the first side's offset clockwise as seen by
// the difference of the two directions' angles, cut at every quarter turn
// into cubics (the toolkit's rule); the sweep is worked out without angles.
// Here the rule is followed with the angles themselves, as a polygon of
// the outer side's arc and the inner side passing through the corner, and
// the two coverages must agree for corners of every turn, both ways round
// and across east, on thin and wide pens.
TEST(Raster, RoundJoinsSweepAsTheAnglesOfTheTwoDirectionsSay) {
  constexpr double kDeg = M_PI / 180.0;
  const double widths[] = {1.3, 4.0, 18.0};
  const double headings[] = {0.0, 3.0, 45.0, 90.0, 133.0, 180.0, 226.0, 270.0, 301.0, 357.0};
  const double turns[] = {-170.0, -144.0, -90.0, -37.0, -8.0, 8.0, 37.0, 90.0, 144.0, 170.0};
  using gfx_raster::Pt;
  auto angleOf = [](Pt u) {
    double a = std::atan2(-u.y, u.x) / kDeg;
    return a < 0 ? a + 360.0 : a;
  };
  // The join's arc from where the outline stands round c, from direction a
  // to direction b, as the toolkit cuts it.
  auto arc = [&](gfx_raster::Outline& o, Pt c, double r, Pt a, Pt b) {
    const double l1 = angleOf(a), l2 = angleOf(b);
    const double start = l1 + 90.0, sweep = -std::fabs(l2 - l1), end = start + sweep;
    if (sweep == 0) return;
    auto at = [&](double deg) { return Pt{c.x + r * std::cos(deg * kDeg), c.y - r * std::sin(deg * kDeg)}; };
    double cur = start;
    for (int guard = 0; guard < 8; ++guard) {
      double next = std::ceil(cur / 90.0 - 1e-9) * 90.0 - 90.0;
      if (next < end) next = end;
      const double kk = 4.0 / 3.0 * std::tan((next - cur) * kDeg / 4.0) * r;
      const Pt p0 = at(cur), p3 = at(next);
      const Pt t0{-std::sin(cur * kDeg), -std::cos(cur * kDeg)}, t1{-std::sin(next * kDeg), -std::cos(next * kDeg)};
      o.cubicTo({p0.x + t0.x * kk, p0.y + t0.y * kk}, {p3.x - t1.x * kk, p3.y - t1.y * kk}, p3, 0.25);
      cur = next;
      if (std::fabs(cur - end) < 1e-9) break;
    }
  };
  const gfx_raster::Clip clip{0, 0, 100, 100};

  for (double width : widths)
    for (double heading : headings)
      for (double turn : turns) {
        const double h = width / 2;
        const Pt c{50.3, 50.7};
        const Pt u0{std::cos(heading * kDeg), -std::sin(heading * kDeg)};
        const Pt u1{std::cos((heading - turn) * kDeg), -std::sin((heading - turn) * kDeg)};
        const Pt p0{c.x - 30 * u0.x, c.y - 30 * u0.y}, p2{c.x + 30 * u1.x, c.y + 30 * u1.y};
        gfx_raster::Outline line;
        line.moveTo(p0);
        line.lineTo(c);
        line.lineTo(p2);
        line.finish();
        gfx_raster::StrokeStyle st;
        st.width = width;
        st.join = gfx_raster::Join::Round;
        gfx_raster::EdgeList stroke;
        gfx_raster::AppendStrokeEdges(line, st, stroke);
        // Left sides as seen (n = u turned a quarter anticlockwise); a
        // clockwise turn (as seen) has its outer side on the left going
        // out, on the right coming back.
        auto left = [&](Pt u, double k) { return Pt{u.y * h * k, -u.x * h * k}; };
        auto at = [&](Pt p, Pt d) { return Pt{p.x + d.x, p.y + d.y}; };
        const bool clockwise = turn > 0;
        gfx_raster::Outline shape;
        shape.moveTo(at(p0, left(u0, 1)));
        shape.lineTo(at(c, left(u0, 1)));
        if (clockwise) arc(shape, c, h, u0, u1);
        else shape.lineTo(c);
        shape.lineTo(at(c, left(u1, 1)));
        shape.lineTo(at(p2, left(u1, 1)));
        shape.lineTo(at(p2, left(u1, -1)));
        shape.lineTo(at(c, left(u1, -1)));
        if (!clockwise) arc(shape, c, h, Pt{-u1.x, -u1.y}, Pt{-u0.x, -u0.y});
        else shape.lineTo(c);
        shape.lineTo(at(c, left(u0, -1)));
        shape.lineTo(at(p0, left(u0, -1)));
        shape.close();
        shape.finish();
        gfx_raster::EdgeList expected;
        gfx_raster::AppendFillEdges(shape, expected);
        for (bool smooth : {true, false}) {
          CoverageMask got, want;
          gfx_raster::CoverEdges(stroke, smooth, false, clip, got);
          gfx_raster::CoverEdges(expected, smooth, false, clip, want);
          int worst = 0, covered = 0;
          for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
              worst = std::max(worst, std::abs(coverageAt(got, x, y) - coverageAt(want, x, y)));
              covered += coverageAt(want, x, y) > 0;
            }
          ASSERT_LE(worst, 1) << "width " << width << ", heading " << heading << ", turn " << turn
                              << (smooth ? ", smoothed" : ", plain");
          ASSERT_GT(covered, 40) << width;
        }
      }
}

// A line of two legs of length L meeting at c: the first comes in heading
// `heading` degrees (counter-clockwise from east, y down), the second leaves
// turned by `turn` degrees (u0, u1: their directions); with the thin
// round-join pen of `width` the join tests stroke it with.
struct TurningLine {
  gfx_raster::Pt u0, u1;
  gfx_raster::Outline line;
  gfx_raster::StrokeStyle pen;
};
static TurningLine Turning(gfx_raster::Pt c, double heading, double turn, double L, double width) {
  constexpr double kDeg = M_PI / 180.0;
  TurningLine t;
  t.u0 = {std::cos(heading * kDeg), -std::sin(heading * kDeg)};
  t.u1 = {std::cos((heading - turn) * kDeg), -std::sin((heading - turn) * kDeg)};
  t.line.moveTo({c.x - L * t.u0.x, c.y - L * t.u0.y});
  t.line.lineTo(c);
  t.line.lineTo({c.x + L * t.u1.x, c.y + L * t.u1.y});
  t.line.finish();
  t.pen.width = width;
  t.pen.join = gfx_raster::Join::Round;
  t.pen.nearEnough = 0.08;
  return t;
}

// Round joins of thin pens split no finer than a few hundredths of a pixel
// (as plain pens are) keep the toolkit's cut of the arc into cubics: every
// point of the outline near the corner is the corner itself or lies on the
// pen's circle (within the cubics' own 3e-4 of its radius), and the arc
// has points between its ends.
TEST(Raster, ThinRoundJoinsSplitTheirArcsAsTheToolkitCutsThem) {
  constexpr double kNear = 0.03;
  using gfx_raster::Pt;
  const Pt c{50.3, 50.7};
  for (double width : {1.3, 1.7})
    for (double heading : {0.0, 17.0, 45.0, 100.0, 200.0, 301.0})
      for (double turn : {-158.0, -120.0, -60.0, 30.0, 75.0, 100.0, 158.0}) {
        const double h = width / 2;
        TurningLine t = Turning(c, heading, turn, 30, width);
        t.pen.nearEnough = kNear;
        gfx_raster::EdgeList stroke;
        gfx_raster::AppendStrokeEdges(t.line, t.pen, stroke);
        auto from = [&](Pt p) { return std::hypot(p.x - c.x, p.y - c.y); };
        int chords = 0;
        for (const gfx_raster::Edge& e : stroke.edges()) {
          const Pt p{e.x0, e.y0}, q{e.x1, e.y1};
          for (const Pt r : {p, q}) {
            if (from(r) > 2.0 || from(r) < 1e-9) continue;  // along the legs, or the corner itself
            ASSERT_NEAR(from(r), h, 1e-3) << "width " << width << ", heading " << heading << ", turn " << turn;
          }
          if (from(p) > 2.0 || from(q) > 2.0 || from(p) < 1e-9 || from(q) < 1e-9) continue;
          ++chords;
        }
        EXPECT_GT(chords, 0) << "width " << width << ", heading " << heading << ", turn " << turn;
      }
}

// Round joins of thin smoothed pens are drawn as polygons that keep the
// area of the toolkit's arc. A line with one corner, stroked with flat caps,
// covers (counting the polygon's winding) its two bands, 2 h L each, and the
// wedge of the join: the sector the arc sweeps (clockwise as seen by the
// difference of the two directions' angles, possibly the long way round)
// and the triangle from the arc's end back to the second side. Checked for
// turns of 10 to 179 degrees both ways, headings on both sides of east and
// two pen widths; every corner of the polygon lies near the circle, and the
// joins take fewer edges than the toolkit's cut arcs.
TEST(Raster, ThinRoundJoinsKeepTheAreaOfTheArcInFewerEdges) {
  constexpr double kDeg = M_PI / 180.0;
  constexpr double kSag = 0.08;
  using gfx_raster::Pt;
  auto angleOf = [](Pt u) {
    double a = std::atan2(-u.y, u.x) / kDeg;
    return a < 0 ? a + 360.0 : a;
  };
  // Signed area of the polygons of an edge list, by trapezoids (the list
  // keeps no horizontal edges, which add none).
  auto areaOf = [](const gfx_raster::EdgeList& e) {
    double a = 0;
    for (const gfx_raster::Edge& d : e.edges()) a += 0.5 * (d.x0 + d.x1 - 1000.0) * (d.y1 - d.y0);
    return a;
  };
  const double widths[] = {1.3, 2.0};
  const double headings[] = {0.0, 3.0, 45.0, 133.0, 180.0, 226.0, 301.0, 357.0};
  const double turns[] = {-179.0, -144.0, -90.0, -10.0, 10.0, 90.0, 144.0, 179.0};
  std::size_t newEdges = 0, oldEdges = 0;
  for (double width : widths)
    for (double heading : headings)
      for (double turn : turns) {
        const double h = width / 2, L = 300.0;
        const Pt c{500.3, 500.7};
        const TurningLine t = Turning(c, heading, turn, L, width);
        const Pt u0 = t.u0, u1 = t.u1;
        const gfx_raster::Outline& line = t.line;
        gfx_raster::StrokeStyle st = t.pen;
        gfx_raster::EdgeList cut, kept;
        gfx_raster::AppendStrokeEdges(line, st, cut);
        st.joinArcSag = kSag;
        gfx_raster::AppendStrokeEdges(line, st, kept);
        // The arc: on the left going out for a clockwise turn, on the way
        // back otherwise, from the normal of a to the sweep's end, then on
        // to the normal of b.
        const bool clockwise = turn > 0;
        const Pt a = clockwise ? u0 : Pt{-u1.x, -u1.y}, b = clockwise ? u1 : Pt{-u0.x, -u0.y};
        const double sweep = std::fabs(angleOf(b) - angleOf(a)) * kDeg;
        const double end = (angleOf(a) + 90.0) * kDeg - sweep;
        const Pt M{h * std::cos(end), -h * std::sin(end)}, B{b.y * h, -b.x * h};
        const double wedge = 0.5 * h * h * sweep + 0.5 * (M.x * B.y - M.y * B.x);
        const double expected = 4.0 * h * L + wedge;
        SCOPED_TRACE(testing::Message() << "width " << width << ", heading " << heading << ", turn " << turn);
        // Within a thousandth of a pixel (a single chord, for the smallest
        // turns, loses h^2 (t - sin t) / 2, some 2e-4).
        EXPECT_NEAR(std::fabs(areaOf(kept)), expected, 1e-3);
        // Every corner near the join lies on the circle or a little off it.
        for (const gfx_raster::Edge& d : kept.edges())
          for (const Pt p : {Pt{d.x0, d.y0}, Pt{d.x1, d.y1}}) {
            const double r = std::hypot(p.x - c.x, p.y - c.y);
            if (r < 1e-9 || r > 2.0 * h) continue;
            EXPECT_GE(r, h - 1e-9);
            EXPECT_LE(r, h + 1.5 * kSag);
          }
        EXPECT_LE(kept.edges().size(), cut.edges().size());
        newEdges += kept.edges().size();
        oldEdges += cut.edges().size();
      }
  // Straight sides and the inner sides' two edges each are common to both.
  EXPECT_LT(newEdges, oldEdges * 9 / 10);
}

// A join of several turns covers the sector's own area to within rounding,
// whatever the heading and the way round. The turn's angle and each turn's
// sine and cosine come from short series: an error of 1e-5 in the angle
// moves the area by some h^2 1e-5 / 2, far above the 1e-7 allowed here
// (the test above allows 1e-3, for the single chords of small turns).
TEST(Raster, ThinRoundJoinsOfSeveralTurnsKeepTheSectorsAreaToTheMillionth) {
  using gfx_raster::Pt;
  auto areaOf = [](const gfx_raster::EdgeList& e) {
    double a = 0;
    for (const gfx_raster::Edge& d : e.edges()) a += 0.5 * (d.x0 + d.x1 - 1000.0) * (d.y1 - d.y0);
    return a;
  };
  for (const double width : {1.3, 2.0})
    for (double heading = 1.7; heading < 360.0; heading += 23.0)
      for (const double turn : {-178.5, -150.0, -121.0, -95.0, 95.0, 121.0, 150.0, 178.5}) {
        const double h = width / 2, L = 40.0;
        const Pt c{500.3, 500.7};
        const TurningLine t = Turning(c, heading, turn, L, width);
        const Pt u0 = t.u0, u1 = t.u1;
        const gfx_raster::Outline& line = t.line;
        gfx_raster::StrokeStyle st = t.pen;
        st.joinArcSag = 0.08;
        gfx_raster::EdgeList kept;
        gfx_raster::AppendStrokeEdges(line, st, kept);
        // The arc runs clockwise as seen from the normal of a by the
        // difference of the two directions' angles, then on to the normal
        // of b (see the test above).
        const bool clockwise = turn > 0;
        const Pt a = clockwise ? u0 : Pt{-u1.x, -u1.y}, b = clockwise ? u1 : Pt{-u0.x, -u0.y};
        const auto angleOf = [](Pt u) {
          const double t = std::atan2(-u.y, u.x);
          return t < 0 ? t + 2.0 * M_PI : t;
        };
        const double da = angleOf(a), sw = std::fabs(da - angleOf(b));
        const double end = da + 0.5 * M_PI - sw;
        const Pt M{h * std::cos(end), -h * std::sin(end)}, B{b.y * h, -b.x * h};
        const double wedge = 0.5 * h * h * sw + 0.5 * (M.x * B.y - M.y * B.x);
        SCOPED_TRACE(testing::Message() << "width " << width << ", heading " << heading << ", turn " << turn);
        EXPECT_NEAR(std::fabs(areaOf(kept)), 4.0 * h * L + wedge, 1e-7);
      }
}

// A join whose corners win back only a share of what its chords lose (as
// smoothed pens of a pixel and a half are drawn, to match the toolkit's own
// chords) covers the chords' polygon and that share of the rest of the
// sector: exactly for joins of two turns, within a few thousandths of a
// square pixel for more. Its corners lie between the circle and the corners
// of the polygon that keeps the sector's area; with its chords allowed
// further in, joins of up to 160 degrees take two turns, and every join of
// the table fewer edges than at the usual sag.
TEST(Raster, ThinRoundJoinsWinBackTheirShareOfTheChordsLoss) {
  using gfx_raster::Pt;
  auto areaOf = [](const gfx_raster::EdgeList& e) {
    double a = 0;
    for (const gfx_raster::Edge& d : e.edges()) a += 0.5 * (d.x0 + d.x1 - 1000.0) * (d.y1 - d.y0);
    return a;
  };
  auto farthest = [](const gfx_raster::EdgeList& e, Pt c, double limit) {
    double far = 0;
    for (const gfx_raster::Edge& d : e.edges())
      for (const Pt p : {Pt{d.x0, d.y0}, Pt{d.x1, d.y1}}) {
        const double r = std::hypot(p.x - c.x, p.y - c.y);
        if (r < limit) far = std::max(far, r);
      }
    return far;
  };
  constexpr double kSag = 0.152, kShare = 0.78;
  std::size_t fewer = 0, usual = 0;
  for (const double width : {1.1, 1.3, 1.5})
    for (double heading = 4.1; heading < 360.0; heading += 37.0)
      for (const double turn : {-170.0, -158.0, -144.0, -100.0, -60.0, 60.0, 100.0, 144.0, 158.0, 170.0}) {
        const double h = width / 2, L = 40.0;
        const Pt c{500.3, 500.7};
        const TurningLine t = Turning(c, heading, turn, L, width);
        gfx_raster::StrokeStyle st = t.pen;
        st.joinArcSag = kSag;
        auto edges = [&](double share, gfx_raster::EdgeList& out) {
          st.joinWinBack = share;
          gfx_raster::AppendStrokeEdges(t.line, st, out);
        };
        gfx_raster::EdgeList chords, sector, shared, atUsualSag;
        edges(0.0, chords);
        edges(1.0, sector);
        edges(kShare, shared);
        st.joinArcSag = 0.08;
        st.joinWinBack = 1.0;
        gfx_raster::AppendStrokeEdges(t.line, st, atUsualSag);
        st.joinArcSag = kSag;
        SCOPED_TRACE(testing::Message() << "width " << width << ", heading " << heading << ", turn " << turn);
        ASSERT_EQ(shared.edges().size(), sector.edges().size());
        // The join's count of turns: one chord more than a bevel's for each
        // turn after the first.
        gfx_raster::EdgeList bevel;
        st.join = gfx_raster::Join::Bevel;
        gfx_raster::AppendStrokeEdges(t.line, st, bevel);
        st.join = gfx_raster::Join::Round;
        const int turns = static_cast<int>(shared.edges().size() - bevel.edges().size()) + 1;
        ASSERT_GE(turns, 1);
        const double a0 = std::fabs(areaOf(chords)), a1 = std::fabs(areaOf(sector));
        const double a = std::fabs(areaOf(shared)), expected = a0 + kShare * (a1 - a0);
        const double rShared = farthest(shared, c, 2.0 * h), rSector = farthest(sector, c, 2.0 * h);
        if (turns == 1) {
          // A single chord: nothing to push out.
          EXPECT_NEAR(a, a0, 1e-9);
        } else {
          // The chords lose a share of the sector's area worth measuring.
          EXPECT_GT(a1 - a0, 0.002);
          EXPECT_NEAR(a, expected, turns == 2 ? 1e-8 : 4e-3);
          EXPECT_GT(rShared, h + 0.01);
          EXPECT_LT(rShared, rSector - 0.01);
        }
        EXPECT_LE(shared.edges().size(), atUsualSag.edges().size());
        if (std::fabs(turn) >= 144.0 && std::fabs(turn) <= 158.0 && width <= 1.3) {
          // Two turns: two edges for the arc, against three at the usual sag.
          EXPECT_EQ(shared.edges().size() + 1, atUsualSag.edges().size());
        }
        fewer += shared.edges().size();
        usual += atUsualSag.edges().size();
      }
  EXPECT_LT(fewer, usual);
}

// Shapes piled many deep, painted in bands of a batch, lay the bytes of
// painting every call at once in order: with translucent fills, plain
// edges, curves and wide pens among them.
TEST(Raster, ABatchOfPiledShapesLaysTheBytesOfPaintingThemInOrder) {
  const int saved = DrawingThreads();
  struct Case {
    const char* name;
    Scene scene;
  } cases[] = {{"opaque fills", {true, 0, false, 0}},
               {"1.3 pixel pens", {true, 1.3f, true, 0}},
               {"translucent fills", {true, 2.5f, false, 3}},
               {"plain edges", {false, 1.3f, true, 4}}};
  for (const Case& c : cases) {
    QImage direct = noiseImage(300, 200);
    {
      auto dc = CreateImageDC(&direct);
      c.scene.draw(dc.get(), 400, 21);
    }
    for (const int threads : {1, 4}) {
      SetDrawingThreads(threads);
      SetDrawingCacheBudget(0);
      const QImage img = drawnInABatch(300, 200, 7, [&](CDC* dc) { c.scene.draw(dc, 400, 21); });
      EXPECT_TRUE(img == direct) << c.name << ", threads " << threads;
    }
  }
  SetDrawingThreads(saved);
  SetDrawingCacheBudget(std::size_t(256) << 20);
}

// Small rings with a one-pixel pen (the ends of open paths), drawn between
// the paths of a batch, join the queue instead of painting it first: the
// picture is still the bytes of drawing every call at once, in order, with
// paths over rings and rings over paths, rings across the picture's and
// the clip's edges, patterned pens with their gaps, and the pens, brushes
// and mixes that cannot join the queue.
TEST(Raster, SmallRingsAmongTheQueuedPathsLayTheBytesOfDrawingEachAtOnce) {
  const int saved = DrawingThreads();
  struct Case {
    const char* what;
    int penStyle;
    int penWidth;
    bool brush;
    int rop;
    int bkMode;
    int clip;  // 0: none; 1: one rectangle; 2: the rectangle with a hole
  } cases[] = {
      {"solid pen, copy", PS_SOLID, 1, false, R2_COPYPEN, TRANSPARENT, 0},
      {"solid pen, copy, clipped to a rectangle", PS_SOLID, 1, false, R2_COPYPEN, TRANSPARENT, 1},
      {"dotted pen with its gaps, clipped to a rectangle", PS_DOT, 1, false, R2_COPYPEN, OPAQUE, 1},
      {"dash-dot pen without its gaps", PS_DASHDOT, 1, false, R2_COPYPEN, TRANSPARENT, 0},
      {"inverted pen", PS_SOLID, 1, false, R2_NOTCOPYPEN, TRANSPARENT, 1},
      {"white", PS_SOLID, 1, false, R2_WHITE, TRANSPARENT, 0},
      {"not-xor", PS_SOLID, 1, false, R2_NOTXORPEN, TRANSPARENT, 1},
      {"with a brush", PS_SOLID, 1, true, R2_COPYPEN, TRANSPARENT, 1},
      {"three-pixel pen", PS_SOLID, 3, false, R2_COPYPEN, TRANSPARENT, 0},
      {"clipped around a hole", PS_SOLID, 1, false, R2_COPYPEN, TRANSPARENT, 2},
  };
  struct Ring {
    int x, y, size;
  };
  std::mt19937 rng(41);
  std::uniform_int_distribution<int> px(-12, 302), py(-12, 202), size(1, 14);
  std::vector<Ring> rings(700);
  for (Ring& r : rings) r = {px(rng), py(rng), size(rng)};
  const Scene paths{true, 1.3f, true};
  for (const Case& c : cases) {
    auto draw = [&](CDC* dc) {
      CPen pen(c.penStyle, c.penWidth, RGB(200, 0, 30));
      CBrush brush(RGB(0, 90, 200));
      dc->SelectObject(&pen);
      if (c.brush) dc->SelectObject(&brush);
      else dc->SelectStockObject(NULL_BRUSH);
      dc->SetBkMode(c.bkMode);
      dc->SetBkColor(RGB(255, 255, 0));
      if (c.clip >= 1) dc->IntersectClipRect(40, 23, 262, 181);
      if (c.clip == 2) dc->ExcludeClipRect(120, 60, 170, 140);
      // Paths, rings over them, paths over the rings, rings again.
      for (int round = 0; round < 2; ++round) {
        paths.draw(dc, 60, 5 + round);
        dc->SetROP2(c.rop);
        for (std::size_t i = round; i < rings.size(); i += 2) {
          const Ring& r = rings[i];
          dc->Ellipse(r.x, r.y, r.x + r.size, r.y + r.size);
        }
        dc->SetROP2(R2_COPYPEN);
      }
      dc->SelectStockObject(BLACK_PEN);
      dc->SelectStockObject(WHITE_BRUSH);
    };
    QImage direct = noiseImage(300, 200, 5);
    {
      auto dc = CreateImageDC(&direct);
      draw(dc.get());
    }
    EXPECT_GT(countDiff(direct, noiseImage(300, 200, 5)), 0) << c.what << ": nothing was drawn";
    for (const int threads : {1, 4}) {
      SetDrawingThreads(threads);
      const QImage img = drawnInABatch(300, 200, 5, draw);
      EXPECT_EQ(countDiff(img, direct), 0) << c.what << ", threads " << threads;
    }
  }
  SetDrawingThreads(saved);
}

// Rings drawn in one call (the ends of the selected open paths) lay the
// bytes of drawing each ring by its own call, in order, in a batch or at
// once, and report the same area: under every pen, brush, mix and clip of
// the single calls, under moved and scaled mappings, with rings beyond the
// kept sizes, at negative places, with corners given the wrong way round,
// empty, far outside, and on a surface whose owner has work pending.
TEST(Raster, RingsDrawnInOneCallLayTheBytesOfDrawingEachByItsOwnCall) {
  const int saved = DrawingThreads();
  struct Case {
    const char* what;
    int penStyle;
    int penWidth;
    bool brush;
    int rop;
    int bkMode;
    int clip;     // 0: none; 1: one rectangle; 2: the rectangle with a hole
    int mapping;  // 0: none; 1: moved origins; 2: scaled by two; 3: equal large extents
    bool pending;  // the surface's owner has work to run first
  } cases[] = {
      {"solid pen, copy", PS_SOLID, 1, false, R2_COPYPEN, TRANSPARENT, 0, 0, false},
      {"solid pen, clipped to a rectangle", PS_SOLID, 1, false, R2_COPYPEN, TRANSPARENT, 1, 0, false},
      {"dotted pen with its gaps", PS_DOT, 1, false, R2_COPYPEN, OPAQUE, 1, 0, false},
      {"dash-dot pen without its gaps", PS_DASHDOT, 1, false, R2_COPYPEN, TRANSPARENT, 0, 0, false},
      {"inverted pen", PS_SOLID, 1, false, R2_NOTCOPYPEN, TRANSPARENT, 1, 0, false},
      {"not-xor", PS_SOLID, 1, false, R2_NOTXORPEN, TRANSPARENT, 1, 0, false},
      {"with a brush", PS_SOLID, 1, true, R2_COPYPEN, TRANSPARENT, 0, 0, false},
      {"three-pixel pen", PS_SOLID, 3, false, R2_COPYPEN, TRANSPARENT, 0, 0, false},
      {"null pen", PS_NULL, 1, false, R2_COPYPEN, TRANSPARENT, 0, 0, false},
      {"clipped around a hole", PS_SOLID, 1, false, R2_COPYPEN, TRANSPARENT, 2, 0, false},
      {"moved origins", PS_SOLID, 1, false, R2_COPYPEN, TRANSPARENT, 1, 1, false},
      {"scaled by two", PS_SOLID, 1, false, R2_COPYPEN, TRANSPARENT, 0, 2, false},
      {"equal large extents", PS_DOT, 1, false, R2_COPYPEN, OPAQUE, 0, 3, false},
      {"work pending on the surface", PS_SOLID, 1, false, R2_COPYPEN, TRANSPARENT, 1, 0, true},
  };
  std::mt19937 rng(57);
  std::uniform_int_distribution<int> px(-90, 390), py(-90, 290), size(-3, 72);
  std::vector<RECT> rings(900);
  for (RECT& r : rings) {
    const int x = px(rng), y = py(rng);
    // Mostly the two sizes of the end rings, then any size either way.
    const int pick = static_cast<int>(rng() % 4);
    const int w = pick == 0 ? 10 : pick == 1 ? 6 : size(rng), h = pick <= 1 ? w : size(rng);
    r = RECT{x, y, x + w, y + h};
  }
  rings.push_back(RECT{-2000000000, -5, 2000000000, 5});  // far beyond both sides
  rings.push_back(RECT{40, 40, 40, 50});                  // empty
  const Scene paths{true, 1.3f, true};
  for (const Case& c : cases) {
    auto draw = [&](CDC* dc, bool inOneCall) {
      CPen pen(c.penStyle, c.penWidth, RGB(200, 0, 30));
      CBrush brush(RGB(0, 90, 200));
      dc->SelectObject(&pen);
      if (c.brush) dc->SelectObject(&brush);
      else dc->SelectStockObject(NULL_BRUSH);
      dc->SetBkMode(c.bkMode);
      dc->SetBkColor(RGB(255, 255, 0));
      if (c.clip >= 1) dc->IntersectClipRect(40, 23, 262, 181);
      if (c.clip == 2) dc->ExcludeClipRect(120, 60, 170, 140);
      for (int round = 0; round < 2; ++round) {
        paths.draw(dc, 60, 5 + round);
        if (c.mapping == 1) {
          dc->SetWindowOrg(17, -9);
          dc->SetViewportOrg(-4, 11);
        } else if (c.mapping >= 2) {
          dc->SetMapMode(MM_ANISOTROPIC);
          dc->SetWindowExt(c.mapping == 2 ? 2 : 3000, c.mapping == 2 ? 2 : 3000);
          dc->SetViewportExt(c.mapping == 2 ? 1 : 3000, c.mapping == 2 ? 1 : 3000);
          dc->SetWindowOrg(3, 5);
        }
        dc->SetROP2(c.rop);
        std::vector<RECT> half;
        for (std::size_t i = round; i < rings.size(); i += 2) half.push_back(rings[i]);
        if (inOneCall) {
          DrawEllipses(dc, half.data(), half.size());
        } else {
          for (const RECT& r : half) dc->Ellipse(r.left, r.top, r.right, r.bottom);
        }
        dc->SetROP2(R2_COPYPEN);
        dc->SetMapMode(MM_TEXT);
        dc->SetWindowOrg(0, 0);
        dc->SetViewportOrg(0, 0);
      }
      dc->SelectStockObject(BLACK_PEN);
      dc->SelectStockObject(WHITE_BRUSH);
    };
    // Drawn in a batch on a surface, with the area it reports.
    auto batch = [&](bool inOneCall, CRect& reported) {
      QImage img = noiseImage(300, 200, 5);
      CSurface surface;
      SetSurfaceImage(surface, &img);
      reported = CRect();
      surface.SetInvalidateHandler([&](const CRect& r) { reported.UnionRect(reported, r); });
      if (c.pending) {
        surface.SetPendingWork([&] {
          for (int y = 30; y < 150; ++y)
            for (int x = 50; x < 250; ++x) img.setPixel(x, y, qRgb(20, 200, 90));
        });
      }
      {
        CClientDC dc(&surface);
        CDrawBatch open(&dc);
        draw(&dc, inOneCall);
      }
      SetSurfaceImage(surface, nullptr);
      return img;
    };
    QImage byEach = noiseImage(300, 200, 5), inOne = byEach;
    {
      auto dc = CreateImageDC(&byEach);
      draw(dc.get(), false);
    }
    {
      auto dc = CreateImageDC(&inOne);
      draw(dc.get(), true);
    }
    if (c.penStyle != PS_NULL) {
      EXPECT_GT(countDiff(byEach, noiseImage(300, 200, 5)), 0) << c.what << ": nothing was drawn";
    }
    EXPECT_EQ(countDiff(inOne, byEach), 0) << c.what << ", at once";
    for (const int threads : {1, 4}) {
      SetDrawingThreads(threads);
      CRect areaByEach, areaInOne;
      const QImage eachInBatch = batch(false, areaByEach);
      const QImage oneInBatch = batch(true, areaInOne);
      EXPECT_EQ(countDiff(oneInBatch, eachInBatch), 0) << c.what << ", in a batch, threads " << threads;
      // On a thread of its own, every ring size is traced from the corners
      // the call gives.
      CRect areaOnItsOwn;
      QImage onItsOwn;
      std::thread([&] { onItsOwn = batch(true, areaOnItsOwn); }).join();
      EXPECT_EQ(countDiff(onItsOwn, eachInBatch), 0) << c.what << ", traced anew, threads " << threads;
      if (!c.pending) {
        EXPECT_EQ(countDiff(eachInBatch, byEach), 0) << c.what << ", threads " << threads;
      }
      EXPECT_TRUE(areaInOne == areaByEach) << c.what << ", threads " << threads << ": reported (" << areaInOne.left
                                           << ", " << areaInOne.top << ", " << areaInOne.right << ", "
                                           << areaInOne.bottom << ") against (" << areaByEach.left << ", "
                                           << areaByEach.top << ", " << areaByEach.right << ", " << areaByEach.bottom
                                           << ")";
    }
  }
  SetDrawingThreads(saved);
}

// A batch of a few rings alone reports the box of the pixels they changed
// when it ends, whether they were drawn in one call or one by one, on one
// drawing thread or several: rings to the left of, above, right of and
// below one another, one cut by the clip, one outside; and many rings of
// two sizes, the later ones reaching further every way, among rings drawn
// another way (half outside the picture, too large to keep).
// Draws on a picture of noise in one batch, with a thin red pen and no
// brush: the area the surface reported when the batch ended.
template <class Draw>
CRect RingsReported(QImage& img, Draw draw) {
  img = noiseImage(300, 200, 3);
  CSurface surface;
  SetSurfaceImage(surface, &img);
  CRect area;
  surface.SetInvalidateHandler([&](const CRect& r) { area.UnionRect(area, r); });
  {
    CClientDC dc(&surface);
    CDrawBatch open(&dc);
    CPen pen(PS_SOLID, 1, RGB(200, 0, 30));
    dc.SelectObject(&pen);
    dc.SelectStockObject(NULL_BRUSH);
    draw(dc);
    dc.SelectStockObject(BLACK_PEN);
  }
  SetSurfaceImage(surface, nullptr);
  return area;
}

TEST(Raster, RingsDrawnInOneCallReportTheAreaOfTheirPixels) {
  const std::vector<std::vector<RECT>> sets = {
      {{100, 60, 110, 70}, {20, 80, 26, 86}},
      {{100, 60, 110, 70}, {150, 20, 156, 26}},
      {{100, 60, 110, 70}, {120, 150, 126, 156}, {10, 10, 16, 16}},
      {{100, 60, 110, 70}, {195, 100, 205, 110}, {400, 10, 410, 20}},
      {{140, 90, 150, 100}, {150, 90, 156, 96}, {10, 100, 20, 110}, {160, 5, 166, 11}, {190, 100, 196, 106},
       {100, 190, 110, 200}, {130, 62, 136, 68}},
      {{100, 60, 110, 70}, {20, 80, 26, 86}, {150, 100, 160, 110}, {30, 30, 36, 36}, {5, 150, 11, 156},
       {190, 5, 200, 15}, {196, 120, 206, 130}, {180, 185, 190, 195}, {400, 10, 410, 20}, {-3, 50, 3, 56},
       {40, 2, 46, 8}, {100, 100, 140, 140}, {50, 120, 56, 126}, {60, 30, 70, 40}, {2, 170, 8, 176}},
      // Thousands, queued a piece at a time, each piece painted behind as
      // the next is gathered: the first pieces alone reach the left and
      // top, the last alone the right and bottom.
      [] {
        std::vector<RECT> many;
        std::mt19937 rng(5);
        std::uniform_int_distribution<int> low(2, 95), high(100, 188);
        for (int i = 0; i < 9000; ++i) {
          const int size = i % 2 ? 6 : 10;
          const int x = i < 4500 ? low(rng) : high(rng), y = i < 4500 ? low(rng) : high(rng);
          many.push_back(RECT{x, y, x + size, y + size});
        }
        return many;
      }(),
  };
  const int saved = DrawingThreads();
  for (const int threads : {1, 2, 8})
  for (std::size_t k = 0; k < sets.size(); ++k) {
    SCOPED_TRACE(threads);
    SetDrawingThreads(threads);
    const std::vector<RECT>& rings = sets[k];
    auto reported = [&](bool inOneCall, QImage& img) {
      return RingsReported(img, [&](CDC& dc) {
        dc.IntersectClipRect(0, 0, 200, 200);
        if (inOneCall) DrawEllipses(&dc, rings.data(), rings.size());
        else
          for (const RECT& r : rings) dc.Ellipse(r.left, r.top, r.right, r.bottom);
        // The batch stays open a while, as a view draws more over the rings:
        // the painting threads are done with what they were handed before
        // it ends.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      });
    };
    QImage byEach, inOne;
    const CRect each = reported(false, byEach), one = reported(true, inOne);
    // The area is the box of the pixels that changed.
    const QImage background = noiseImage(300, 200, 3);
    CRect changed;
    for (int y = 0; y < 200; ++y)
      for (int x = 0; x < 300; ++x)
        if (byEach.pixel(x, y) != background.pixel(x, y)) changed.UnionRect(changed, CRect(x, y, x + 1, y + 1));
    EXPECT_FALSE(each.IsRectEmpty()) << k;
    EXPECT_TRUE(each == changed) << k << ": (" << each.left << ", " << each.top << ", " << each.right << ", "
                                 << each.bottom << ") against the changed pixels' (" << changed.left << ", "
                                 << changed.top << ", " << changed.right << ", " << changed.bottom << ")";
    EXPECT_TRUE(one == each) << k << ": (" << one.left << ", " << one.top << ", " << one.right << ", " << one.bottom
                             << ") against (" << each.left << ", " << each.top << ", " << each.right << ", "
                             << each.bottom << ")";
    EXPECT_EQ(countDiff(inOne, byEach), 0) << k;
  }
  SetDrawingThreads(saved);
}

// A run of rings that fills the queue is painted behind by the drawing
// threads; when nothing follows it and the painting is done before the batch
// ends, the area its rings touched is still reported at the end.
TEST(Raster, RingsThatFillTheQueueReportTheirAreaWhenTheBatchEnds) {
  const int saved = DrawingThreads();
  SetDrawingThreads(4);
  QImage img;
  const CRect area = RingsReported(img, [](CDC& dc) {
    // The queue holds 8,192 jobs: 8,191 rings one by one, then the run.
    for (int i = 0; i < 8191; ++i) dc.Ellipse(10, 10, 20, 20);
    const RECT rings[] = {{30, 10, 40, 20}, {50, 10, 60, 20}, {250, 150, 260, 160}};
    DrawEllipses(&dc, rings, std::size(rings));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  });
  SetDrawingThreads(saved);
  EXPECT_NE(img.pixel(250, 155), noiseImage(300, 200, 3).pixel(250, 155));
  EXPECT_TRUE(area == CRect(10, 10, 260, 160)) << "(" << area.left << ", " << area.top << ", " << area.right << ", "
                                               << area.bottom << ")";
}

// Rings drawn in one call on a context of another kind go through its own
// ellipse calls, one per ring, in order.
TEST(Raster, RingsDrawnInOneCallOnARecordingContextAreRecordedOneByOne) {
  CRecordingDC dc;
  const RECT rings[] = {{10, 10, 20, 20}, {40, 5, 34, -1}, {0, 0, 0, 0}, {-7, 3, 3, 13}};
  DrawEllipses(&dc, rings, std::size(rings));
  const std::vector<DCCall> calls = dc.CallsNamed("Ellipse");
  ASSERT_EQ(calls.size(), std::size(rings));
  for (std::size_t i = 0; i < calls.size(); ++i)
    EXPECT_EQ(calls[i].args, (std::vector<long long>{rings[i].left, rings[i].top, rings[i].right, rings[i].bottom})) << i;
}

// A batch far longer than the queue holds is painted in pieces, each by
// the painting threads while the next is queued, and a call drawn at once
// in the middle waits for them: the picture is still the bytes of drawing
// every call at once, in order, whether the shapes were traced before or
// are traced while queued, on one thread or several.
TEST(Raster, ALongBatchPaintedInPiecesWhileQueueingGoesOnLaysTheBytesOfDrawingEachAtOnce) {
  const int saved = DrawingThreads();
  struct Ring {
    int x, y, size;
  };
  std::mt19937 rng(23);
  // Rings across the right and bottom edges; none at negative places,
  // which are drawn at once.
  std::uniform_int_distribution<int> px(0, 302), py(0, 202), size(3, 14);
  std::vector<Ring> rings(30000);
  for (Ring& r : rings) r = {px(rng), py(rng), size(rng)};
  const Scene paths{true, 1.3f, true};
  // Where the scene puts the middle of its last shape.
  auto lastCentre = [](int count, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> pos(10, 290), col(0, 1);
    float cx = 0, cy = 0;
    for (int i = 0; i < count; ++i) {
      cx = pos(rng);
      cy = pos(rng) * 0.66f;
      col(rng);
      col(rng);
    }
    return QPoint(static_cast<int>(cx), static_cast<int>(cy));
  };
  auto draw = [&](CDC* dc) {
    CPen ringPen(PS_SOLID, 1, RGB(200, 0, 30));
    CPen linePen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush boxBrush(RGB(90, 160, 40));
    for (int round = 0; round < 3; ++round) {
      // Paths (a fill and an outline each: 8,192 jobs in the first round,
      // as many as the queue holds), a filled rectangle drawn at once over
      // them and a line queued over them, both mixed with what lies below,
      // then 10,000 rings.
      const int count = round == 0 ? 4096 : 3000;
      paths.draw(dc, count, 11 + round);
      dc->SelectObject(&linePen);
      dc->SelectObject(&boxBrush);
      dc->SetROP2(R2_NOTXORPEN);
      // First a small box on the middle of the last path, drawn at once
      // right after the queue was handed to the painting threads.
      const QPoint last = lastCentre(count, 11 + round);
      dc->Rectangle(last.x() - 2, last.y() - 2, last.x() + 3, last.y() + 3);
      dc->Rectangle(20 + 30 * round, 15, 140 + 30 * round, 90);
      dc->MoveTo(0, 3 + round);
      for (int x = 10; x <= 300; x += 10) dc->LineTo(x, x % 20 ? 190 - round : 7 + round);
      dc->SetROP2(R2_COPYPEN);
      dc->SelectObject(&ringPen);
      dc->SelectStockObject(NULL_BRUSH);
      for (std::size_t i = round; i < rings.size(); i += 3) {
        const Ring& r = rings[i];
        dc->Ellipse(r.x, r.y, r.x + r.size, r.y + r.size);
      }
    }
    dc->SelectStockObject(BLACK_PEN);
    dc->SelectStockObject(WHITE_BRUSH);
  };
  const std::size_t budget = std::size_t(256) << 20;
  SetDrawingCacheBudget(budget);
  QImage direct = noiseImage(300, 200, 9);
  {
    auto dc = CreateImageDC(&direct);
    draw(dc.get());
  }
  EXPECT_GT(countDiff(direct, noiseImage(300, 200, 9)), 0) << "nothing was drawn";
  for (const bool traced : {false, true}) {
    for (const int threads : {1, 2, 4, 8}) {
      SetDrawingThreads(threads);
      // Shapes kept from the picture drawn before, or none.
      if (!traced) SetDrawingCacheBudget(budget);
      const QImage img = drawnInABatch(300, 200, 9, draw);
      EXPECT_EQ(countDiff(img, direct), 0) << "threads " << threads << (traced ? ", shapes kept" : ", shapes new");
    }
  }
  SetDrawingThreads(saved);
}

// A cache over its budget drops the coverages used longest ago, and only
// as many as bring it to three quarters of the budget; while several
// threads fill it at once, every coverage a thread still holds stays whole.
TEST(Raster, ACacheOverItsBudgetDropsTheLongestUnusedAndKeepsTheCoveragesStillHeld) {
  const int saved = DrawingThreads();
  SetDrawingThreads(4);
  const std::size_t budget = std::size_t(1) << 20;
  SetDrawingCacheBudget(budget);
  // Rectangles of many sizes at fractional places, each its own key.
  auto outlineOf = [](int i, gfx_raster::Outline& o) {
    o.clear();
    const double l = 3.3 + (i % 17) * 0.37, t = 2.1 + (i % 11) * 0.53;
    const double r = l + 6.0 + (i % 29), b = t + 4.0 + (i % 31);
    o.moveTo({l, t});
    o.lineTo({r, t});
    o.lineTo({r, b});
    o.lineTo({l, b});
    o.lineTo({l, t});
    o.finish();
  };
  auto keyOf = [](int i) { return gfx_detail::MaskKey{std::uint64_t(i) * 0x9E3779B97F4A7C15ull + 1, 0x5157}; };
  auto keep = [&](int i) {
    gfx_detail::RasterJob job;
    job.kind = gfx_detail::RasterJob::Kind::Fill;
    job.paint.antialias = true;
    job.area = gfx_raster::Clip{0, 0, 200, 200};
    job.key = keyOf(i);
    outlineOf(i, job.outline);
    return gfx_detail::JobMask(job);
  };
  // The cache as it should be: each key with the tick of its last use and
  // its size; past the budget the oldest go until three quarters are left.
  struct Kept {
    std::uint64_t used;
    std::size_t bytes;
  };
  std::map<int, Kept> model;
  std::uint64_t tick = 0;
  std::size_t modelBytes = 0;
  auto modelUse = [&](int i, std::size_t bytes) {
    auto it = model.find(i);
    if (it != model.end()) {
      it->second.used = ++tick;
      return;
    }
    model[i] = Kept{++tick, bytes};
    modelBytes += bytes;
    if (modelBytes <= budget) return;
    std::vector<std::pair<std::uint64_t, int>> byAge;
    for (const auto& [k, v] : model) byAge.emplace_back(v.used, k);
    std::sort(byAge.begin(), byAge.end());
    for (const auto& [used, k] : byAge) {
      if (modelBytes <= budget - budget / 4) break;
      modelBytes -= model[k].bytes;
      model.erase(k);
    }
  };
  const int count = 5000;
  int trims = 0;
  for (int i = 0; i < count; ++i) {
    const gfx_detail::MaskPtr m = keep(i);
    ASSERT_TRUE(m);
    const std::size_t before = model.size();
    modelUse(i, m->bytes());
    if (model.size() <= before) ++trims;
    // A few coverages are painted again and again.
    if (i % 8 == 0)
      for (int favourite : {1, 2, 3}) {
        if (gfx_detail::CachedMask(keyOf(favourite))) modelUse(favourite, 0);
      }
  }
  ASSERT_GE(trims, 3) << "the budget was passed a few times";
  EXPECT_LE(gfx_detail::MaskCacheBytes(), budget);
  EXPECT_EQ(gfx_detail::MaskCacheBytes(), modelBytes);
  int missing = 0, extra = 0;
  for (int i = 0; i < count; ++i) {
    const bool kept = gfx_detail::CachedMask(keyOf(i)) != nullptr;
    if (kept && !model.count(i)) ++extra;
    if (!kept && model.count(i)) ++missing;
  }
  EXPECT_EQ(missing, 0) << "coverages used lately were dropped";
  EXPECT_EQ(extra, 0) << "coverages used longest ago were kept";
  for (int favourite : {1, 2, 3}) EXPECT_TRUE(gfx_detail::CachedMask(keyOf(favourite))) << favourite;

  // Eight groups on four threads fill the cache at once, each holding what
  // it kept; the cache trims meanwhile.
  const int groups = 8, each = 1500;
  std::vector<gfx_detail::MaskPtr> held(static_cast<std::size_t>(groups * each));
  gfx_detail::ParallelFor(groups, [&](int g) {
    for (int k = 0; k < each; ++k) {
      const int i = count + g * each + k;
      held[static_cast<std::size_t>(g * each + k)] = keep(i);
    }
  });
  EXPECT_LE(gfx_detail::MaskCacheBytes(), budget);
  int broken = 0;
  for (int n = 0; n < groups * each; ++n) {
    gfx_raster::Outline o;
    outlineOf(count + n, o);
    gfx_raster::EdgeList e;
    gfx_raster::AppendFillEdges(o, e);
    CoverageMask m;
    gfx_raster::CoverEdges(e, true, false, gfx_raster::Clip{0, 0, 200, 200}, m);
    const gfx_detail::KeptMask& k = *held[static_cast<std::size_t>(n)];
    const bool same = m.top == k.top && m.rowCount() == k.rowCount && m.left == k.left && m.right == k.right &&
                      m.runs.size() == k.runCount && std::equal(m.rows.begin(), m.rows.end(), k.rows) &&
                      std::equal(m.covs.begin(), m.covs.end(), k.covs);
    if (!same) ++broken;
  }
  EXPECT_EQ(broken, 0) << "held coverages changed under the trims";
  held.clear();
  SetDrawingCacheBudget(std::size_t(256) << 20);
  SetDrawingThreads(saved);
}

TEST(Raster, KeptCoverageFollowsEveryChangeOfTheShape) {
  SetDrawingCacheBudget(std::size_t(64) << 20);
  auto paint = [](float shift, float width) {
    QImage img = makeImage(60, 40, RGB(255, 255, 255));
    auto dc = CreateImageDC(&img);
    Graphics g(dc.get());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    GraphicsPath p;
    PointF pts[] = {{5.3f, 5.2f}, {40.7f + shift, 7.9f}, {20.1f, 30.4f}};
    p.AddPolygon(pts, 3);
    SolidBrush b(MakeARGB(255, 200, 0, 0));
    g.FillPath(&b, &p);
    Pen pen(MakeARGB(255, 0, 0, 0), width);
    g.DrawPath(&pen, &p);
    return img;
  };
  const QImage first = paint(0, 2);
  const std::size_t kept = DrawingCacheBytes();
  EXPECT_GT(kept, 0u);
  EXPECT_TRUE(paint(0, 2) == first);
  EXPECT_EQ(DrawingCacheBytes(), kept) << "painted again from what was kept";
  struct Change {
    float shift, width;
  } changes[] = {{0.5f, 2}, {0, 3}, {-7, 2}};
  for (const Change& c : changes) {
    const QImage changed = paint(c.shift, c.width);
    EXPECT_FALSE(changed == first) << c.shift << "/" << c.width;
    SetToolkitPathPainting(true);
    const QImage reference = paint(c.shift, c.width);
    SetToolkitPathPainting(false);
    EXPECT_LE(differingPixels(changed, reference), 60 * 40 / 500);
  }
  // With nothing kept the pictures are the same.
  SetDrawingCacheBudget(0);
  EXPECT_TRUE(paint(0, 2) == first);
  EXPECT_EQ(DrawingCacheBytes(), 0u);
  SetDrawingCacheBudget(std::size_t(256) << 20);
}

TEST(Raster, ScrollingTheSurfaceMovesItsPixels) {
  struct Case {
    int dx, dy;
  } cases[] = {{5, 0}, {-7, 0}, {0, 4}, {0, -3}, {6, -2}, {-4, 5}};
  for (const Case& c : cases) {
    QImage img = noiseImage(30, 20, 5);
    const QImage before = img.copy();
    CSurface surface;
    SetSurfaceImage(surface, &img);
    CRect reported;
    surface.SetInvalidateHandler([&](const CRect& r) { reported = r; });
    surface.Scroll(c.dx, c.dy);
    SetSurfaceImage(surface, nullptr);
    EXPECT_EQ(reported, CRect(0, 0, 30, 20));
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 30; ++x) {
        const int sx = x - c.dx, sy = y - c.dy;
        if (sx < 0 || sx >= 30 || sy < 0 || sy >= 20) continue;  // uncovered: left for the caller
        ASSERT_EQ(img.pixel(x, y), before.pixel(sx, sy)) << c.dx << "," << c.dy << " at " << x << "," << y;
      }
  }
}

}  // namespace

namespace cellwalk {

using gfx_raster::CellRows;

double lesser(double a, double b) { return a < b ? a : b; }
double greater(double a, double b) { return a < b ? b : a; }

// One row's stretch of an edge, laid by the formulas of area coverage: the
// part in each cell is its height times the share of the cell right of the
// stretch's middle there.
void layStretch(CellRows& c, int row, double xa, double xb, double d, double ds) {
  float* line = c.cells.data() + static_cast<std::ptrdiff_t>(row) * c.stride;
  int& mn = c.rowMin[static_cast<std::size_t>(row)];
  int& mx = c.rowMax[static_cast<std::size_t>(row)];
  const double lo = lesser(xa, xb), hi = greater(xa, xb);
  const int i0 = static_cast<int>(lo);
  const double side = i0 + 1;
  mn = std::min(mn, i0);
  if (hi <= side + 1.0) {
    const double m = lesser(hi, side), r = greater(hi, side);
    const double dl = hi > side ? (m - lo) * ds : d;
    const double dr = d - dl;
    const double ml = 0.5 * (lo + m) - i0, mr = 0.5 * (r - side);
    line[i0] += static_cast<float>(dl - dl * ml);
    line[i0 + 1] += static_cast<float>(dl * ml + (dr - dr * mr));
    line[i0 + 2] += static_cast<float>(dr * mr);
    mx = std::max(mx, i0 + 2);
    return;
  }
  const int i1 = static_cast<int>(std::ceil(hi));
  const double x0f = lo - i0, x1f = hi - i1 + 1.0;
  const double a0 = 0.5 * ds * (1.0 - x0f) * (1.0 - x0f);
  const double am = 0.5 * ds * x1f * x1f;
  const double a1 = ds * (1.5 - x0f);
  line[i0] += static_cast<float>(a0);
  line[i0 + 1] += static_cast<float>(a1 - a0);
  for (int xi = i0 + 2; xi < i1 - 1; ++xi) line[xi] += static_cast<float>(ds);
  line[i1 - 1] += static_cast<float>(d - (a1 + (i1 - i0 - 3) * ds) - am);
  line[i1] += static_cast<float>(am);
  mx = std::max(mx, i1);
}

// An edge within the buffer's columns, one row after the other.
void layEdge(CellRows& c, double x0, double y0, double x1, double y1) {
  const int T = c.top, B = c.top + c.height;
  const double fL = c.left, fW = c.width;
  const double dy = y1 - y0;
  const double ylo = lesser(y0, y1), yhi = greater(y0, y1);
  if (yhi <= T || ylo >= B || dy == 0) return;
  const int ya = static_cast<int>(std::floor(ylo));
  const double ds = dy / std::fabs(x1 - x0);
  if (yhi <= ya + 1) {
    layStretch(c, ya - T, x0 - fL, x1 - fL, dy, ds);
    return;
  }
  const double dxdy = (x1 - x0) / dy;
  const double dir = std::copysign(1.0, dy);
  auto xAt = [&](double sy) { return lesser(greater(x0 + (sy - y0) * dxdy - fL, 0.0), fW); };
  for (int y = std::max(ya, T); y < std::min(static_cast<int>(std::ceil(yhi)), B); ++y) {
    const double sy0 = greater(y, ylo), sy1 = lesser(y + 1, yhi);
    layStretch(c, y - T, xAt(sy0), xAt(sy1), dir * (sy1 - sy0), ds);
  }
}

// The walk of a whole list: parts right of the columns dropped, parts left
// of them moved onto their left side.
CellRows walk(const gfx_raster::EdgeList& list, const gfx_raster::Clip& clip) {
  CellRows c;
  c.left = std::max(clip.left, static_cast<int>(std::floor(list.left())));
  c.top = std::max(clip.top, static_cast<int>(std::floor(list.top())));
  const int R = std::min(clip.right, static_cast<int>(std::ceil(list.right())) + 1);
  const int B = std::min(clip.bottom, static_cast<int>(std::ceil(list.bottom())) + 1);
  if (R <= c.left || B <= c.top) return CellRows{};
  c.width = R - c.left;
  c.height = B - c.top;
  c.stride = c.width + 3;
  c.cells.assign(static_cast<std::size_t>(c.stride * c.height), 0.0f);
  c.rowMin.assign(static_cast<std::size_t>(c.height), INT32_MAX);
  c.rowMax.assign(static_cast<std::size_t>(c.height), INT32_MIN);
  const double fL = c.left, fR = R;
  for (const gfx_raster::Edge& e : list.edges()) {
    double x0 = e.x0, y0 = e.y0, x1 = e.x1, y1 = e.y1;
    if (std::max(y0, y1) <= c.top || std::min(y0, y1) >= B) continue;
    if (x0 >= fR && x1 >= fR) continue;
    if (x0 > fR || x1 > fR) {
      const double ym = y0 + (y1 - y0) * ((fR - x0) / (x1 - x0));
      if (x0 > fR) x0 = fR, y0 = ym;
      else x1 = fR, y1 = ym;
    }
    if (x0 <= fL && x1 <= fL) {
      layEdge(c, fL, y0, fL, y1);
    } else if (x0 < fL || x1 < fL) {
      const double ym = y0 + (y1 - y0) * ((fL - x0) / (x1 - x0));
      if (x0 < fL) {
        layEdge(c, fL, y0, fL, ym);
        layEdge(c, fL, ym, x1, y1);
      } else {
        layEdge(c, x0, y0, fL, ym);
        layEdge(c, fL, ym, fL, y1);
      }
    } else {
      layEdge(c, x0, y0, x1, y1);
    }
  }
  return c;
}

}  // namespace cellwalk

// The screen benchmark's stars (radii 13 and 7.8 pixels, 39 lines and 10
// small S curves) at several sizes and turns, filled and under thin
// smoothed, thin plain and wide pens, some cut by the clip's sides and ends:
// the walk lays every cell's area as walking each edge row after row does,
// whether it takes short edges and rows four at a time in lanes or one by one.
TEST(Raster, TheCellWalkLaysTheAreasOfWalkingEachEdgeRowByRow) {
  std::mt19937 rng(21);
  std::uniform_real_distribution<double> cx(40, 470), cy(10, 350), size(0.4, 3.0), turn(0, 2 * M_PI);
  struct Pen {
    double width;
    double nearEnough, sag;  // width 0: the fill
  };
  const Pen pens[] = {{0, 0, 0}, {1.3, 0.08, 0.08}, {1.3, 0.03, 0}, {0.65, 0.08, 0.08}, {5.0, 0.08, 0}};
  const gfx_raster::Clip clips[] = {{0, 0, 1920, 1080}, {100, 60, 400, 300}};
  long cellsCompared = 0, tallEdges = 0, multiCell = 0;
  for (int star = 0; star < 150; ++star) {
    const double x = cx(rng), y = cy(rng), k = size(rng), a0 = turn(rng);
    gfx_raster::Outline outline;
    gfx_raster::Pt prev{};
    for (int j = 0; j < 50; ++j) {
      const double a = a0 + 2 * M_PI * j / 49, r = k * (j % 2 ? 7.8 : 13.0);
      const gfx_raster::Pt p{x + r * std::cos(a), y + r * std::sin(a)};
      if (j == 0) {
        outline.moveTo(p);
      } else if (j % 5 == 0) {
        outline.cubicTo({(2 * prev.x + p.x) / 3, (2 * prev.y + p.y) / 3 + 1.3 * k},
                        {(prev.x + 2 * p.x) / 3, (prev.y + 2 * p.y) / 3 - 1.3 * k}, p, 0.25);
      } else {
        outline.lineTo(p);
      }
      prev = p;
    }
    outline.close();
    outline.finish();
    for (const Pen& pen : pens) {
      gfx_raster::EdgeList list;
      if (pen.width == 0) {
        gfx_raster::AppendFillEdges(outline, list);
      } else {
        gfx_raster::StrokeStyle style;
        style.width = pen.width;
        style.join = gfx_raster::Join::Round;
        style.nearEnough = pen.nearEnough;
        style.joinArcSag = pen.sag;
        gfx_raster::AppendStrokeEdges(outline, style, list);
      }
      for (const gfx_raster::Edge& e : list.edges()) {
        tallEdges += std::ceil(std::max(e.y0, e.y1)) - std::floor(std::min(e.y0, e.y1)) >= 3;
        multiCell += std::fabs(e.x1 - e.x0) > 2.5 * std::fabs(e.y1 - e.y0) && std::fabs(e.x1 - e.x0) > 3;
      }
      for (const gfx_raster::Clip& clip : clips)
      for (const bool lanes : {true, false}) {
        const WalkLanesAllowed walk(lanes);
        gfx_raster::CellRows got;
        gfx_raster::WalkCells(list, clip, got);
        const gfx_raster::CellRows want = cellwalk::walk(list, clip);
        ASSERT_EQ(got.left, want.left);
        ASSERT_EQ(got.top, want.top);
        ASSERT_EQ(got.width, want.width);
        ASSERT_EQ(got.height, want.height);
        ASSERT_EQ(got.stride, want.stride);
        for (int r = 0; r < want.height; ++r) {
          const std::size_t ri = static_cast<std::size_t>(r);
          // The rows' ranges hold every cell touched (the walk may lay
          // nothing on a cell or two past the ends of a stretch).
          ASSERT_LE(got.rowMin[ri], want.rowMin[ri]) << "star " << star << " pen " << pen.width << " lanes " << walk.lanes() << " row " << r;
          ASSERT_GE(got.rowMax[ri], want.rowMax[ri]) << "star " << star << " pen " << pen.width << " lanes " << walk.lanes() << " row " << r;
          for (int i = 0; i < want.stride; ++i) {
            const std::size_t at = ri * static_cast<std::size_t>(want.stride) + static_cast<std::size_t>(i);
            if (i < want.rowMin[ri] || i > want.rowMax[ri]) {
              ASSERT_EQ(want.cells[at], 0.0f);
              ASSERT_EQ(got.cells[at], 0.0f) << "star " << star << " pen " << pen.width << " lanes " << walk.lanes()
                                             << " row " << r << " cell " << i;
            } else {
              ASSERT_EQ(got.cells[at], want.cells[at]) << "star " << star << " pen " << pen.width << " lanes "
                                                       << walk.lanes() << " row " << r << " cell " << i;
            }
            ++cellsCompared;
          }
        }
      }
    }
  }
  // The drawing reaches the walk's routes: edges over three rows and more,
  // stretches over three cells and more, and cuts by the clip.
  EXPECT_GT(tallEdges, 10000);
  EXPECT_GT(multiCell, 1000);
  EXPECT_GT(cellsCompared, 1000000);
}

// A thin plain pen with round joins is laid as the union of its band along
// each segment and a disc at each corner, without building its outline:
// against filling the general route's outline, a pixel may change only
// where its centre lies within a few hundredths of a pixel of the pen's
// true edge (curves, caps, sharp and short turns, a dot), and pens it does
// not draw are left to the general route.
TEST(Raster, ThinPlainPensCoverThePixelsOfTheirStrokeOutline) {
  using gfx_raster::Cap;
  using gfx_raster::Pt;
  struct Case {
    const char* name;
    double width;
    Cap cap;
    bool closed;
    int kind;  // 0 star of lines, 1 every side an S curve, 2 zigzag with short legs, 3 a dot
  } cases[] = {{"star of lines", 1.3, Cap::Round, true, 0},  {"wavy star", 1.3, Cap::Round, true, 1},
               {"wavy open line", 1.7, Cap::Round, false, 1}, {"zigzag, square caps", 1.3, Cap::Square, false, 2},
               {"zigzag, flat caps", 2.0, Cap::Flat, false, 2}, {"closed zigzag", 1.1, Cap::Round, true, 2},
               {"round dot", 1.9, Cap::Round, false, 3},        {"square dot", 1.9, Cap::Square, false, 3}};
  for (const Case& c : cases) {
    gfx_raster::Outline outline;
    outline.minStep = 0.25;
    outline.curvesKept = true;
    std::vector<Pt> middle;  // the pen's middle line, curves finely sampled
    auto cubic = [&](Pt a, Pt c1, Pt c2, Pt e) {
      outline.cubicTo(c1, c2, e, 0.25);
      for (int j = 1; j <= 400; ++j) {
        const double t = j / 400.0, u = 1 - t;
        middle.push_back(Pt{u * u * u * a.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * e.x,
                            u * u * u * a.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * e.y});
      }
    };
    if (c.kind == 3) {
      outline.moveTo(Pt{30.37, 20.81});
      middle.push_back(Pt{30.37, 20.81});
    } else {
      const int n = c.kind == 2 ? 40 : 14;
      std::vector<Pt> p;
      for (int k = 0; k < n; ++k) {
        if (c.kind == 2) {
          // Legs of 0.4 to 6 pixels turning sharply.
          p.push_back(Pt{8.3 + 1.3 * k + (k % 3) * 0.2, 20.6 + (k % 2 ? 5.9 : -0.1) * ((k % 4) + 0.1)});
        } else {
          const double a = 2 * M_PI * k / n, r = (k % 2 ? 7.0 : 17.0);
          p.push_back(Pt{30.31 + r * std::cos(a), 22.77 + r * std::sin(a)});
        }
      }
      if (c.closed) p.push_back(p.front());
      outline.moveTo(p[0]);
      middle.push_back(p[0]);
      for (std::size_t k = 1; k < p.size(); ++k) {
        const Pt a = p[k - 1], e = p[k];
        if (c.kind == 1) {
          cubic(a, Pt{(2 * a.x + e.x) / 3, (2 * a.y + e.y) / 3 + 2.5}, Pt{(a.x + 2 * e.x) / 3, (a.y + 2 * e.y) / 3 - 2.5}, e);
        } else {
          outline.lineTo(e);
          middle.push_back(e);
        }
      }
      if (c.closed) outline.close();
    }
    outline.finish();
    gfx_raster::StrokeStyle st;
    st.width = c.width;
    st.join = gfx_raster::Join::Round;
    st.startCap = st.endCap = c.cap;
    st.nearEnough = 0.03;
    const gfx_raster::Clip clip{0, 0, 80, 60};
    CoverageMask own, general;
    ASSERT_TRUE(gfx_raster::CoverThinPlainStroke(outline, st, clip, own)) << c.name;
    gfx_raster::EdgeList edges;
    gfx_raster::AppendStrokeEdges(outline, st, edges);
    gfx_raster::CoverEdges(edges, false, false, clip, general);
    // Whether a point lies on the pen: within half the width of the middle
    // line (round ends), or of a segment's band (other ends, which reach
    // half the width past the line with square caps).
    const double h = c.width / 2;
    const bool open = !c.closed;
    auto onPen = [&](double x, double y) {
      const std::size_t m = middle.size();
      for (std::size_t k = 0; k < m; ++k) {
        const Pt a = middle[k];
        const bool end = open && (k == 0 || k + 1 == m);
        if ((!end || c.cap == Cap::Round) && (x - a.x) * (x - a.x) + (y - a.y) * (y - a.y) <= h * h) return true;
        if (m == 1 && c.cap == Cap::Square && std::fabs(x - a.x) <= h && std::fabs(y - a.y) <= h) return true;
        if (k + 1 == m) break;
        const Pt e = middle[k + 1];
        const double dx = e.x - a.x, dy = e.y - a.y, len = std::sqrt(dx * dx + dy * dy);
        if (len == 0) continue;
        const double ux = dx / len, uy = dy / len;
        const double along = (x - a.x) * ux + (y - a.y) * uy, across = std::fabs((x - a.x) * uy - (y - a.y) * ux);
        const double before = open && k == 0 && c.cap == Cap::Square ? h : 0.0;
        const double after = open && k + 2 == m && c.cap == Cap::Square ? h : 0.0;
        if (across <= h && along >= -before && along <= len + after) return true;
      }
      return false;
    };
    int covered = 0, changed = 0;
    for (int y = 0; y < 60; ++y)
      for (int x = 0; x < 80; ++x) {
        const int a = coverageAt(own, x, y), b = coverageAt(general, x, y);
        EXPECT_TRUE(a == 0 || a == 255) << c.name;
        covered += b > 0;
        if (a == b) continue;
        ++changed;
        // Near the edge: points 0.05 px round the centre disagree.
        const double cx = x + 0.5, cy = y + 0.5, d = 0.05;
        const bool in = onPen(cx, cy);
        bool edge = false;
        for (int k = 0; k < 8 && !edge; ++k)
          edge = onPen(cx + d * std::cos(k * M_PI / 4), cy + d * std::sin(k * M_PI / 4)) != in;
        EXPECT_TRUE(edge) << c.name << " pixel " << x << "," << y << " own " << a << " general " << b;
      }
    EXPECT_GT(covered, c.kind == 3 ? 1 : 100) << c.name;
    EXPECT_LE(changed * 50, covered) << c.name;
  }
  // Pens it does not draw: wider than two pixels, other joins, two kinds of cap.
  gfx_raster::Outline line;
  line.moveTo(Pt{5, 5});
  line.lineTo(Pt{30, 12});
  line.lineTo(Pt{9, 20});
  line.finish();
  CoverageMask mask;
  gfx_raster::StrokeStyle wide;
  wide.width = 2.5;
  wide.join = gfx_raster::Join::Round;
  gfx_raster::StrokeStyle bevel;
  bevel.width = 1.3;
  bevel.join = gfx_raster::Join::Bevel;
  gfx_raster::StrokeStyle mixed;
  mixed.width = 1.3;
  mixed.join = gfx_raster::Join::Round;
  mixed.startCap = Cap::Round;
  for (const gfx_raster::StrokeStyle& st : {wide, bevel, mixed})
    EXPECT_FALSE(gfx_raster::CoverThinPlainStroke(line, st, gfx_raster::Clip{0, 0, 40, 30}, mask));
}

}  // namespace raster_test
