// The quick 24-bit image operations give the image's own results pixel for
// pixel, at the borders, in both row orders and through clipping.
#include <gtest/gtest.h>

#include <random>

#include "elements/shapes/raster_ops.h"
#include "platform/gfx/raster_image.h"

namespace {

// Equal arguments give equal pixels, since the generator is seeded afresh on each call. The tests
// rely on this to get two separate but identical images, one for each implementation. A failed
// Create is reported with EXPECT because ASSERT cannot be used in a function that returns a value.
RasterImage Noise(int w, int h, unsigned seed, int bpp = 24)
{
    RasterImage img;
    EXPECT_TRUE(img.Create(w, h, bpp));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> v(0, 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.SetPixelColor(x, y, RGB(v(rng), v(rng), v(rng)));
    return img;
}

// Sizes are compared first because the loops use a's size to read both images. A failed ASSERT
// leaves this helper but not the calling test.
void ExpectSame(const RasterImage& a, const RasterImage& b)
{
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            ASSERT_EQ(a.GetPixelColor(x, y), b.GetPixelColor(x, y)) << x << "," << y;
}

struct SmoothCase {
    int w, h, dimension;
};

class QuickSmooth : public ::testing::TestWithParam<SmoothCase> {};

TEST_P(QuickSmooth, MatchesTheImagesOwnSmoothing)
{
    const SmoothCase c = GetParam();
    RasterImage quick = Noise(c.w, c.h, 11), own = Noise(c.w, c.h, 11);
    ASSERT_TRUE(shapes::SmoothImage(quick, c.dimension));
    ASSERT_TRUE(own.Smooth(c.dimension));
    ExpectSame(quick, own);
}

// The sizes include images smaller than the dimension in one or both directions (1x9 and 3x2 with
// 5), even dimensions, and 70x66, which is barely larger than its 64.
INSTANTIATE_TEST_SUITE_P(Shapes, QuickSmooth,
                         ::testing::Values(SmoothCase{37, 23, 5}, SmoothCase{3, 2, 5}, SmoothCase{1, 9, 5},
                                           SmoothCase{16, 16, 4}, SmoothCase{8, 5, 2},
                                           SmoothCase{70, 66, 64}));

TEST(QuickSubtract, MatchesTheImagesOwnSubtractionWithClipping)
{
    struct Case {
        int dx, dy, w, h, sx, sy;
    };
    // The second case overruns both images: 40x40 at (5,3) read from (2,1) leaves 23 columns,
    // limited by the source (25-2), and 17 rows. The last two start at negative target and source
    // positions.
    for (const Case c : {Case{0, 0, 30, 20, 0, 0}, Case{5, 3, 40, 40, 2, 1}, Case{-4, -2, 12, 9, 0, 0},
                         Case{0, 0, 12, 9, -3, -5}}) {
        RasterImage quick = Noise(30, 20, 3), own = Noise(30, 20, 3);
        const RasterImage source = Noise(25, 18, 4);
        EXPECT_EQ(shapes::SubtractImage(quick, c.dx, c.dy, c.w, c.h, source, c.sx, c.sy),
                  own.Combine(c.dx, c.dy, c.w, c.h, source, c.sx, c.sy, CombineMode::SubtractSource));
        ExpectSame(quick, own);
    }
}

TEST(QuickSubtract, OtherRowOrderAndDepthGiveTheSameResult)
{
    RasterImage quick = Noise(20, 10, 5), own = Noise(20, 10, 5);
    RasterImage source = Noise(20, 10, 6);
    // Turned after filling, and read by both implementations, so they start from the same source
    // whatever its row order.
    ASSERT_TRUE(source.ChangeViewPerspective(VIEW_BOTTOM_LEFT));
    shapes::SubtractImage(quick, 0, 0, 20, 10, source, 0, 0);
    own.Combine(0, 0, 20, 10, source, 0, 0, CombineMode::SubtractSource);
    ExpectSame(quick, own);
    RasterImage deep = Noise(20, 10, 7, 32), deepOwn = Noise(20, 10, 7, 32);
    shapes::SubtractImage(deep, 0, 0, 20, 10, source, 0, 0);
    deepOwn.Combine(0, 0, 20, 10, source, 0, 0, CombineMode::SubtractSource);
    ExpectSame(deep, deepOwn);
}

}  // namespace
