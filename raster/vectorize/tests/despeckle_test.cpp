// The majority filter: the vote, its tie-break, the two thresholds, the
// frame, and cancelling.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster/bitmap.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace despeckle_test {

namespace {

COLORREF Colour(char c)
{
    switch (c) {
    case 'a': return RGB(255, 0, 0);
    case 'b': return RGB(0, 0, 255);
    case 'k': return RGB(0, 0, 0);
    case 'y': return RGB(255, 255, 0);
    default: return RGB(255, 255, 255);
    }
}

char Letter(COLORREF c)
{
    for (char l : std::string("abky."))
        if (Colour(l) == (c & 0xFFFFFF)) return l;
    return '?';
}

struct Picture {
    explicit Picture(const std::vector<std::string>& rows)
    {
        RasterImage& img = element.m_pImage->m_bitmap;
        EXPECT_TRUE(img.Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 24));
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) img.SetPixelColor(x, y, Colour(rows[y][x]));
    }
    std::vector<std::string> Rows() const
    {
        const RasterImage& img = element.m_pImage->m_bitmap;
        std::vector<std::string> out(img.Height(), std::string(img.Width(), ' '));
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) out[y][x] = Letter(img.GetPixelColor(x, y));
        return out;
    }
    EBitmap element;
};

std::vector<BYTE> Bytes(const std::vector<std::string>& rows)
{
    std::vector<BYTE> out;
    for (const auto& r : rows)
        for (char c : r) out.push_back(static_cast<BYTE>(c));
    return out;
}

class CancelAfter : public CProgressSink {
public:
    explicit CancelAfter(int polls) : m_left(polls) {}
    void SetRange(int, int upper) override { range = upper; }
    void StepIt() override { ++steps; }
    bool PollCancel() override { return --m_left < 0; }
    int range = 0, steps = 0;

private:
    int m_left;
};

}  // namespace

// The centre byte of a 3 x 3 buffer decided by the vote: the tie-break
// (the pixel's own colour among the best, else the first in the order left
// column, above, below, right column) and the threshold with its limits.
TEST(Despeckle, BufferVoteTieBreakAndThreshold)
{
    struct Case {
        const char* rows[3];
        int tolerance;
        char centre;
    } cases[] = {
        {{"...", ".k.", "..."}, 1, '.'},  // a lone pixel goes
        {{"k..", ".k.", "..."}, 1, '.'},  // one equal neighbour is not more than 1
        {{"kk.", ".k.", "..."}, 1, 'k'},  // two are
        {{"aab", "a.b", "abb"}, 1, 'a'},  // 4 a, 4 b: a is met first
        {{"bba", "bba", "baa"}, 1, 'b'},  // b is met first
        {{"aab", "abb", "abb"}, 1, 'b'},  // a met first, but the pixel is b
        {{"kkk", "kak", "kkk"}, 9, 'k'},  // above 7 acts as 7: 0 equal, voted
        {{"aak", "aak", "aak"}, 0, 'a'},  // below 1 acts as 1: two equal keep it
        {{"aak", "kak", "kkk"}, 3, 'k'},  // three equal, tolerance 3: voted
    };
    for (const Case& c : cases) {
        const std::vector<std::string> rows(std::begin(c.rows), std::end(c.rows));
        SCOPED_TRACE(rows[0] + "|" + rows[1] + "|" + rows[2]);
        std::vector<BYTE> src = Bytes(rows), dst = src;
        EXPECT_TRUE(EBitmap::CleanPixelBuffer(src.data(), dst.data(), 3, 3, c.tolerance));
        EXPECT_EQ(static_cast<char>(dst[4]), c.centre);
        for (int i : {0, 1, 2, 3, 5, 6, 7, 8}) EXPECT_EQ(dst[i], src[i]);
    }
}

// The buffer form reads only the source: of three black pixels on a
// diagonal the middle one (two equal neighbours) stays at tolerance 1 even
// though the first is already gone when it is decided.
TEST(Despeckle, BufferFormReadsOnlyTheSource)
{
    const std::vector<std::string> rows = {".......", ".......", "..k....", "...k...", "....k..", ".......", "......."};
    std::vector<BYTE> src = Bytes(rows), dst = src;
    ASSERT_TRUE(EBitmap::CleanPixelBuffer(src.data(), dst.data(), 7, 7, 1));
    EXPECT_EQ(dst, Bytes({".......", ".......", ".......", "...k...", ".......", ".......", "......."}));
}

// In place: the ring takes the frame colour first, and the frame colour
// votes like any other; a lone pixel goes, a pixel with as many equal
// neighbours as the level stays, and the pixels already written count for
// the next ones.
TEST(Despeckle, InPlaceFrameLevelAndOrder)
{
    struct Case {
        std::vector<std::string> rows;
        int level;
        std::vector<std::string> expected;
    } cases[] = {
        {{".....", ".....", "..k..", ".....", "....."}, 1, {"yyyyy", "y...y", "y...y", "y...y", "yyyyy"}},
        // Level 7: the corner pixel has five frame neighbours and takes the
        // frame colour, and so on across the picture.
        {{".....", ".....", "..k..", ".....", "....."}, 7, {"yyyyy", "yyyyy", "yyyyy", "yyyyy", "yyyyy"}},
        // The diagonal pair: one equal neighbour each, kept at level 1 (the
        // buffer form drops them at tolerance 1); at level 2 the first takes
        // the frame colour of its five frame neighbours, the second the white.
        {{".....", ".k...", "..k..", ".....", "....."}, 1, {"yyyyy", "yk..y", "y.k.y", "y...y", "yyyyy"}},
        {{".....", ".k...", "..k..", ".....", "....."}, 2, {"yyyyy", "yy..y", "y...y", "y...y", "yyyyy"}},
        // 4 a against 4 b around the centre: a is met first.
        {{".....", ".aab.", ".a.b.", ".abb.", "....."}, 1, {"yyyyy", "yaaby", "yaaby", "yabby", "yyyyy"}},
        // Written at once: of three on a diagonal the first goes, so the
        // middle one is left with one equal neighbour and goes too (the
        // buffer form keeps it).
        {{".......", ".......", "..k....", "...k...", "....k..", ".......", "......."}, 2,
         {"yyyyyyy", "y.....y", "y.....y", "y.....y", "y.....y", "y.....y", "yyyyyyy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rows[1] + "|" + c.rows[2] + " level " + std::to_string(c.level));
        Picture p(c.rows);
        EXPECT_TRUE(p.element.DespeckleColors(c.level, Colour('y')));
        EXPECT_EQ(p.Rows(), c.expected);
    }
}

// Pictures under 3 pixels either way are left alone; a cancel stops the
// work at once with what was written so far.
TEST(Despeckle, SmallPicturesAndCancel)
{
    for (const auto& rows : {std::vector<std::string>{"k.", ".k"}, std::vector<std::string>{"k.k"}}) {
        Picture p(rows);
        EXPECT_TRUE(p.element.DespeckleColors(3, Colour('y')));
        EXPECT_EQ(p.Rows(), rows);
        std::vector<BYTE> src = Bytes(rows), dst(src.size(), 0);
        EXPECT_TRUE(EBitmap::CleanPixelBuffer(src.data(), dst.data(), static_cast<int>(rows.size()),
                                              static_cast<int>(rows[0].size()), 3));
        EXPECT_EQ(dst, std::vector<BYTE>(src.size(), 0));
    }
    Picture p({"......", ".k..k.", "......", ".k..k.", "......"});
    CancelAfter sink(2);  // the first column's two pixel polls pass
    EXPECT_FALSE(p.element.DespeckleColors(1, Colour('y'), &sink));
    EXPECT_EQ(sink.range, 6);
    // Only (1,1) was decided: five frame neighbours gave it the frame colour;
    // (1,3) was not reached.
    const auto rows = p.Rows();
    EXPECT_EQ(rows[1][1], 'y');
    EXPECT_EQ(rows[3][1], 'k');
    EXPECT_EQ(rows[0], "yyyyyy");
}

}  // namespace despeckle_test
