// The fitting of traced outlines: straight runs of a traced polyline within
// their tolerance, and the batch pass's outlines drawn back over the pixels
// they were traced from.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "document/doc.h"
#include "path/path.h"
#include "raster/bitmap.h"
#include "raster/tests/drawn_back.h"
#include "raster/vectorize/tool_take_col_bmp.h"
#include "raster/vectorize/trace_fitting.h"
#include "view/tests/view_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace trace_fitting_test {

namespace {

// Distance from p to the segment ab.
double SegmentDistance(CPoint p, CPoint a, CPoint b)
{
    const double dx = b.x - a.x, dy = b.y - a.y, len2 = dx * dx + dy * dy;
    double t = len2 > 0 ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / len2 : 0;
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(p.x - (a.x + t * dx), p.y - (a.y + t * dy));
}

// The straightened polyline keeps traced points only, in their order, the
// first and the last among them; each traced point lies within tolerance
// of the segment of the straightened one that spans it.
void ExpectWithin(const std::vector<CPoint>& traced, const std::vector<CPoint>& straight, double tolerance)
{
    ASSERT_GE(straight.size(), 2u);
    EXPECT_EQ(straight.front(), traced.front());
    EXPECT_EQ(straight.back(), traced.back());
    std::size_t from = 0;  // index in traced of straight[k]
    for (std::size_t k = 0; k + 1 < straight.size(); ++k) {
        std::size_t to = from + 1;
        while (to < traced.size() && traced[to] != straight[k + 1]) ++to;
        ASSERT_LT(to, traced.size()) << "kept point " << k + 1 << " is no later traced point";
        for (std::size_t i = from; i <= to; ++i)
            EXPECT_LE(SegmentDistance(traced[i], straight[k], straight[k + 1]), tolerance + 1e-9) << i;
        from = to;
    }
    EXPECT_EQ(from, traced.size() - 1);
}

// A closed polyline about a circle of radius r with its points shaken by up
// to jitter.
std::vector<CPoint> ShakenCircle(int count, double r, double jitter, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> shake(-jitter, jitter);
    std::vector<CPoint> points;
    for (int i = 0; i < count; ++i) {
        const double a = 2 * M_PI * i / count;
        points.emplace_back(static_cast<int>(std::lround(r * std::cos(a) + shake(rng))),
                            static_cast<int>(std::lround(r * std::sin(a) + shake(rng))));
    }
    points.push_back(points.front());
    return points;
}

}  // namespace

// The middles of the steps of a slanting pixel edge (one pixel across every
// five down, in half pixels) lie on one line: the four sides of a slanted
// bar come out as four segments, its corners kept where they are.
TEST(TraceFitting, StepsOfASlantingEdgeBecomeOneSegment)
{
    std::vector<CPoint> bar;
    for (int k = 0; k <= 10; ++k) bar.emplace_back(2 * k + 1, 10 * k);          // down the right side
    for (int k = 10; k >= 0; --k) bar.emplace_back(2 * k - 20 + 1, 10 * k);     // up the left side
    bar.push_back(bar.front());
    std::vector<CPoint> straight = bar;
    tracefit::StraightenRuns(straight, 1.0);
    EXPECT_EQ(straight, (std::vector<CPoint>{{1, 0}, {21, 100}, {1, 100}, {-19, 0}, {1, 0}}));
}

// Whatever the outline, each traced point stays within the tolerance of the
// straightened outline, which keeps only traced points, in order, closed;
// and a larger tolerance keeps fewer of them.
TEST(TraceFitting, StraightenedOutlinesStayWithinTheirTolerance)
{
    for (unsigned seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        const std::vector<CPoint> traced = ShakenCircle(200 + static_cast<int>(seed) * 7, 40.0 + seed * 3, 2.0, seed);
        std::size_t previous = traced.size() + 1;
        for (double tolerance : {0.5, 2.0, 5.0, 12.0}) {
            SCOPED_TRACE(tolerance);
            std::vector<CPoint> straight = traced;
            tracefit::StraightenRuns(straight, tolerance);
            ExpectWithin(traced, straight, tolerance);
            EXPECT_LE(straight.size(), previous);
            previous = straight.size();
        }
        EXPECT_LT(previous, traced.size() / 4) << "a coarse tolerance keeps few points";
    }
}

// A run never folds back over itself: a spike out and back along the same
// line keeps its tip.
TEST(TraceFitting, ASpikeKeepsItsTip)
{
    std::vector<CPoint> spike{{0, 0}, {10, 0}, {20, 0}, {30, 0}, {20, 0}, {10, 0}, {0, 1}, {0, 0}};
    tracefit::StraightenRuns(spike, 2.0);
    EXPECT_NE(std::find(spike.begin(), spike.end(), CPoint(30, 0)), spike.end());
    // An open polyline is left as it is.
    std::vector<CPoint> open{{0, 0}, {10, 0}, {20, 0}, {30, 0}};
    tracefit::StraightenRuns(open, 2.0);
    EXPECT_EQ(open.size(), 4u);
}

namespace {

constexpr int kSide = 160;           // pixels
constexpr int kUnits = 25;           // document units to a pixel
constexpr int kLeft = 1000, kBottom = 1000;

using drawn_back::Ring;

// Fills the pixels whose centre is inside the rings (even-odd), in pixel
// units, y down.
void FillRings(std::vector<std::uint8_t>& grid, const std::vector<Ring>& rings, std::uint8_t value)
{
    drawn_back::FillRings(rings, false, kSide, kSide, [&](int y, int a, int b) {
        std::fill(grid.begin() + static_cast<std::ptrdiff_t>(y) * kSide + a,
                  grid.begin() + static_cast<std::ptrdiff_t>(y) * kSide + b + 1, value);
    });
}

Ring Disc(double cx, double cy, double r)
{
    Ring ring;
    for (int i = 0; i < 180; ++i) ring.emplace_back(cx + r * std::cos(i * M_PI / 90), cy + r * std::sin(i * M_PI / 90));
    return ring;
}

// A picture of shapes a sign maker traces: a disc, a ring, a slanted box,
// and a thick stroke with round ends; one byte a pixel, 1 for ink.
std::vector<std::uint8_t> Shapes()
{
    std::vector<std::uint8_t> ink(static_cast<std::size_t>(kSide) * kSide, 0);
    FillRings(ink, {Disc(40, 40, 25)}, 1);
    FillRings(ink, {Disc(115, 42, 30), Disc(115, 42, 17)}, 1);
    const double a = 0.35;
    Ring box;
    for (auto [u, v] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
        box.emplace_back(45 + u * 28 * std::cos(a) - v * 14 * std::sin(a), 115 + u * 28 * std::sin(a) + v * 14 * std::cos(a));
    FillRings(ink, {box}, 1);
    const double ax = 95, ay = 100, bx = 140, by = 145, half = 6;
    const double nx = -(by - ay) / std::hypot(bx - ax, by - ay) * half, ny = (bx - ax) / std::hypot(bx - ax, by - ay) * half;
    FillRings(ink, {{{ax + nx, ay + ny}, {bx + nx, by + ny}, {bx - nx, by - ny}, {ax - nx, ay - ny}}}, 1);
    FillRings(ink, {Disc(ax, ay, half)}, 1);
    FillRings(ink, {Disc(bx, by, half)}, 1);
    return ink;
}

}  // namespace

// The batch pass's outlines of a picture of shapes, filled back in their
// order with their own colours, give the picture back but along its
// borders: every pixel that comes out otherwise touches a pixel of the
// other colour, and few do; the round shapes are drawn with arcs, in far
// fewer nodes than the pixels along their border.
TEST(TraceFitting, BatchOutlinesDrawnBackKeepThePicture)
{
    EnsureToolsRegistered();
    const std::vector<std::uint8_t> ink = Shapes();
    SDoc doc;
    RecordingHost host;
    SView view(&doc, &host);
    SetMapping(view, 10.0, 0, 0, 1000, 500);
    auto image = std::make_unique<EBitmap>();
    RasterImage& img = image->m_pImage->m_bitmap;
    std::vector<RGBQUAD> pal{RGBQUAD{0, 0, 0, 0}, RGBQUAD{255, 255, 255, 0}};
    ASSERT_TRUE(img.Create(kSide, kSide, 1, ColorOrder::BGR, VIEW_TOP_LEFT, &pal));
    img.SetResolution(300, 300);
    img.Fill(RGB(255, 255, 255));
    std::size_t inked = 0, border = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x)
            if (ink[static_cast<std::size_t>(y) * kSide + x]) {
                img.SetPixelColor(x, y, RGB(0, 0, 0));
                ++inked;
            }
    const auto at = [&](int x, int y) {
        return x < 0 || y < 0 || x >= kSide || y >= kSide ? 0 : ink[static_cast<std::size_t>(y) * kSide + x];
    };
    const auto onBorder = [&](int x, int y) {
        const int v = at(x, y);
        return at(x - 1, y) != v || at(x + 1, y) != v || at(x, y - 1) != v || at(x, y + 1) != v;
    };
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) border += onBorder(x, y);
    image->SetPlacement(ElemRect(kLeft, kBottom, kLeft + kSide * kUnits, kBottom + kSide * kUnits));
    SToolTakeColBmp tool;
    tool.m_placeOnImage = 1;
    tool.VectorizeBitmap(false, &view, image.get());

    std::size_t nodes = 0, arcs = 0, outlines = 0;
    std::vector<EPath*> paths;
    for (SElem* e : doc.m_elements) {
        if (e->m_erased || !e->IsPath()) continue;
        auto* path = static_cast<EPath*>(e);
        paths.push_back(path);
        ++outlines;
        nodes += path->m_kinds.size();
        arcs += static_cast<std::size_t>(std::count(path->m_kinds.begin(), path->m_kinds.end(), kNodeArc));
    }
    const std::vector<std::uint8_t> drawn =
        drawn_back::DrawnBack(paths, {kSide, kSide, kLeft, kBottom + kSide * kUnits, kUnits});
    // The disc, the ring and its hole, the box, the stroke.
    EXPECT_EQ(outlines, 5u);
    std::size_t differing = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            if (drawn[static_cast<std::size_t>(y) * kSide + x] == at(x, y)) continue;
            ++differing;
            EXPECT_TRUE(onBorder(x, y)) << "pixel " << x << ", " << y << " inside a region comes out otherwise";
        }
    EXPECT_LT(differing, border / 8) << "of " << border << " pixels along borders, " << inked << " inked";
    EXPECT_GE(arcs, 8u);
    EXPECT_LT(nodes, border / 6);
}

}  // namespace trace_fitting_test
