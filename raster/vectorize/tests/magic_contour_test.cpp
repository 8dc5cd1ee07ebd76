// The region followers on small pictures drawn as text: '#' is the region's
// colour, '.' white, other letters other colours.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "platform/gfx/gdi.h"
#include "raster/bitmap.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace magic_contour_test {

namespace {

constexpr COLORREF kInk = RGB(200, 20, 40);
constexpr COLORREF kNear = RGB(210, 35, 40);   // 18 from kInk
constexpr COLORREF kOther = RGB(20, 150, 60);

COLORREF ColourOf(char c)
{
    switch (c) {
    case '#': return kInk;
    case 'n': return kNear;
    case 'o': return kOther;
    case 'k': return RGB(0, 0, 0);
    default: return RGB(255, 255, 255);
    }
}

struct Fixture {
    explicit Fixture(const std::vector<std::string>& rows, int bpp = 24)
    {
        RasterImage& img = element.m_pImage->m_bitmap;
        EXPECT_TRUE(img.Create(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), bpp));
        for (int y = 0; y < img.Height(); ++y)
            for (int x = 0; x < img.Width(); ++x) img.SetPixelColor(x, y, ColourOf(rows[y][x]));
        picture = rows;
    }
    bool Region(CPoint p, const std::string& letters = "#") const
    {
        return p.y >= 0 && p.y < static_cast<int>(picture.size()) && p.x >= 0 &&
               p.x < static_cast<int>(picture[0].size()) && letters.find(picture[p.y][p.x]) != std::string::npos;
    }
    // The region pixels that touch, by a side, a pixel outside the region
    // or the picture's edge.
    std::set<std::pair<int, int>> Border(const std::string& letters = "#") const
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < static_cast<int>(picture.size()); ++y)
            for (int x = 0; x < static_cast<int>(picture[0].size()); ++x) {
                if (!Region({x, y}, letters)) continue;
                if (!Region({x - 1, y}, letters) || !Region({x + 1, y}, letters) || !Region({x, y - 1}, letters) ||
                    !Region({x, y + 1}, letters))
                    out.insert({x, y});
            }
        return out;
    }
    // The last region pixel of the run that starts at (x, y), scanning right.
    CPoint RunEnd(int x, int y, const std::string& letters = "#") const
    {
        while (Region({x + 1, y}, letters)) ++x;
        return {x, y};
    }
    EBitmap element;
    std::vector<std::string> picture;
};

std::vector<std::string> Square(int side, int margin)
{
    const int n = side + 2 * margin;
    std::vector<std::string> rows(n, std::string(n, '.'));
    for (int y = margin; y < margin + side; ++y)
        for (int x = margin; x < margin + side; ++x) rows[y][x] = '#';
    return rows;
}

// White added round a picture (the followers give up past width x height / 5
// points, so the small shapes get room).
std::vector<std::string> Pad(std::vector<std::string> rows, int left, int top, int right, int bottom)
{
    for (auto& r : rows) r = std::string(left, '.') + r + std::string(right, '.');
    const std::string blank(rows[0].size(), '.');
    rows.insert(rows.begin(), top, blank);
    rows.insert(rows.end(), bottom, blank);
    return rows;
}

std::set<std::pair<int, int>> PointSet(const std::vector<CPoint>& pts)
{
    std::set<std::pair<int, int>> out;
    for (CPoint p : pts) out.insert({p.x, p.y});
    return out;
}

// Every step of the list moves to one of the eight neighbours or stays.
bool Chained(const std::vector<CPoint>& pts)
{
    for (std::size_t i = 1; i < pts.size(); ++i)
        if (std::abs(pts[i].x - pts[i - 1].x) > 1 || std::abs(pts[i].y - pts[i - 1].y) > 1) return false;
    return true;
}

}  // namespace

// A filled square started at the last pixel of its middle row (a margin of
// white round it): the exact
// follower records the start, the first step (the start pixel again), each
// other border pixel once and the closing start point; the tolerance follower
// records the start and every half-pixel step, and closes with the start
// twice.
TEST(MagicContour, SquareCountsDecideWhetherTheOutlineIsKept)
{
    struct Case {
        int side;
        int margin;
        std::size_t exactPoints;
        bool exactKept;
        std::size_t tolerancePoints;
        bool toleranceKept;
    } cases[] = {{5, 6, 18, false, 38, true},
                   {6, 6, 22, true, 46, true},
                   // 9 x 9 pixels: the walk stops past 81 / 5 points, before it is round.
                   {5, 2, 18, false, 18, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        Fixture f(Square(c.side, c.margin));
        const CPoint start = f.RunEnd(c.margin, c.margin + c.side / 2);
        EXPECT_EQ(f.element.TraceColorOutline(nullptr, start.x, start.y, kInk), c.exactKept);
        if (c.exactKept) {
            const auto& pts = f.element.m_contour;
            EXPECT_EQ(pts.size(), c.exactPoints);
            EXPECT_EQ(pts.front(), pts.back());
            EXPECT_EQ(PointSet(pts), f.Border());
            EXPECT_TRUE(Chained(pts));
        }
        f.element.m_contour.clear();
        EXPECT_EQ(f.element.TraceToleranceOutline(nullptr, start.x, start.y, kInk, 0), c.toleranceKept);
        const auto& pts = f.element.m_contour;
        EXPECT_EQ(pts.size(), c.tolerancePoints);
        if (!c.toleranceKept) continue;
        EXPECT_EQ(pts[pts.size() - 1], pts.front());
        EXPECT_EQ(pts[pts.size() - 2], pts.front());  // came back: the start twice
        EXPECT_EQ(PointSet(pts), f.Border());
        EXPECT_TRUE(Chained(pts));
    }
}

// The walk runs down the east side first and keeps the region on its right:
// clockwise on the screen.
TEST(MagicContour, WalksClockwiseDownTheEastSideFirst)
{
    Fixture f(Square(6, 6));
    const CPoint start = f.RunEnd(6, 8);
    ASSERT_TRUE(f.element.TraceColorOutline(nullptr, start.x, start.y, kInk));
    const auto& pts = f.element.m_contour;
    EXPECT_EQ(pts[2], CPoint(11, 9));  // south along the east side
    long long twiceArea = 0;          // screen y down: clockwise is positive
    for (std::size_t i = 1; i < pts.size(); ++i)
        twiceArea += static_cast<long long>(pts[i - 1].x) * pts[i].y - static_cast<long long>(pts[i].x) * pts[i - 1].y;
    EXPECT_GT(twiceArea, 0);
}

// Shapes whose outline is the set of their border pixels: an L, a region
// against the picture's right and bottom edges, the outer edge of a ring
// (the hole's edge is another outline and is not walked).
TEST(MagicContour, OutlinesOfShapesAreTheirBorderPixels)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        int startRow;
        std::set<std::pair<int, int>> (*expected)(const Fixture&);
    };
    const auto border = [](const Fixture& f) { return f.Border(); };
    const auto outer = [](const Fixture& f) {
        std::set<std::pair<int, int>> out;
        for (auto p : f.Border())
            if (p.first == 9 || p.first == 18 || p.second == 9 || p.second == 18) out.insert(p);
        return out;
    };
    const std::vector<Case> cases = {
        {"L", Pad({"..........", ".###......", ".###......", ".###......", ".###......", ".#######..", ".#######..",
               ".#######..", ".........."}, 8, 8, 8, 8),
         11, +border},
        {"edge", Pad({"..........", "..........", "...#######", "...#######", "...#######", "...#######", "...#######"}, 8, 8, 0, 0),
         12, +border},
        {"ring", Pad({"............", ".##########.", ".##########.", ".##########.", ".###....###.", ".###....###.",
                  ".###....###.", ".###....###.", ".##########.", ".##########.", ".##########.", "............"}, 8, 8, 8, 8),
         10, +outer},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f(c.rows);
        int x = 0;
        while (!f.Region({x, c.startRow})) ++x;
        const CPoint start = f.RunEnd(x, c.startRow);
        ASSERT_TRUE(f.element.TraceColorOutline(nullptr, start.x, start.y, kInk));
        const auto exact = f.element.m_contour;
        EXPECT_EQ(exact.front(), exact.back());
        EXPECT_EQ(PointSet(exact), c.expected(f));
        EXPECT_TRUE(Chained(exact));
        f.element.m_contour.clear();
        ASSERT_TRUE(f.element.TraceToleranceOutline(nullptr, start.x, start.y, kInk, 0));
        EXPECT_EQ(PointSet(f.element.m_contour), c.expected(f));
        EXPECT_EQ(f.element.m_contour.front(), f.element.m_contour.back());
    }
}

// A one-pixel spur off a block: the walk goes out along the spur and back.
TEST(MagicContour, OnePixelSpurIsWalkedOutAndBack)
{
    Fixture f(Pad({"..........", ".#####....", ".#####....", ".########.", ".#####....", ".#####....", ".........."},
                  0, 0, 0, 8));
    const CPoint start = f.RunEnd(1, 1);
    ASSERT_TRUE(f.element.TraceColorOutline(nullptr, start.x, start.y, kInk));
    const auto& pts = f.element.m_contour;
    EXPECT_EQ(PointSet(pts), f.Border());
    const auto tip = std::find(pts.begin(), pts.end(), CPoint(8, 3));
    ASSERT_NE(tip, pts.end());
    EXPECT_EQ(std::count(pts.begin(), pts.end(), CPoint(7, 3)), 2);  // passed going out and coming back
}

// The tolerance decides the region: near colours join it, others do not;
// the exact follower keeps to the one colour.
TEST(MagicContour, ToleranceTakesNearColoursIn)
{
    Fixture f(Pad({".............", ".######nnnn..", ".######nnnn..", ".######nnnn..", ".######nnnn..",
                   ".######nnnn..", ".######nnnn..", "............."},
                  0, 0, 0, 24));
    const CPoint start = f.RunEnd(1, 3, "#n");
    ASSERT_EQ(start, CPoint(10, 3));
    ASSERT_TRUE(f.element.TraceToleranceOutline(nullptr, start.x, start.y, kInk, 30));
    EXPECT_EQ(PointSet(f.element.m_contour), f.Border("#n"));
    f.element.m_contour.clear();
    const CPoint inkEnd = f.RunEnd(1, 3);
    ASSERT_TRUE(f.element.TraceToleranceOutline(nullptr, inkEnd.x, inkEnd.y, kInk, 10));
    EXPECT_EQ(PointSet(f.element.m_contour), f.Border("#"));
    EXPECT_TRUE(f.element.TraceColorOutline(nullptr, inkEnd.x, inkEnd.y, kInk));
    EXPECT_EQ(PointSet(f.element.m_contour), f.Border("#"));
}

// One pixel: both followers circle it and give it up.
TEST(MagicContour, SinglePixelIsNoOutline)
{
    Fixture f({".....", ".....", "..#..", ".....", "....."});
    EXPECT_FALSE(f.element.TraceToleranceOutline(nullptr, 2, 2, kInk, 0));
    for (CPoint p : f.element.m_contour) EXPECT_EQ(p, CPoint(2, 2));
    EXPECT_FALSE(f.element.TraceColorOutline(nullptr, 2, 2, kInk));
    Fixture black({".....", ".....", "..k..", ".....", "....."});
    RasterImage& img = black.element.m_pImage->m_bitmap;
    EXPECT_FALSE(black.element.TraceBlackOutline(img, 5, 5, 2, 2));
    EXPECT_EQ(black.element.m_contour, (std::vector<CPoint>{{3, 2}}));
}

// A white region in the picture's corner: outside samples read white, so
// the tolerance follower walks out beyond the picture's edge, where the exact
// follower keeps inside it.
TEST(MagicContour, OutsideReadsWhiteOnlyToTheToleranceTest)
{
    std::vector<std::string> rows(16, std::string(16, 'o'));
    for (int y = 0; y < 6; ++y)
        for (int x = 8; x < 16; ++x) rows[y][x] = '.';
    Fixture f(rows);
    const auto inside = [](CPoint p) { return p.x >= 0 && p.y >= 0 && p.x < 16 && p.y < 16; };
    ASSERT_TRUE(f.element.TraceColorOutline(nullptr, 15, 2, RGB(255, 255, 255)));
    EXPECT_TRUE(std::all_of(f.element.m_contour.begin(), f.element.m_contour.end(), inside));
    f.element.m_contour.clear();
    f.element.TraceToleranceOutline(nullptr, 15, 2, RGB(255, 255, 255), 0);
    EXPECT_FALSE(std::all_of(f.element.m_contour.begin(), f.element.m_contour.end(), inside));
    // A colour region against the edge: outside never matches it.
    Fixture g(Pad({"....", "..##", "..##", "..##"}, 8, 8, 0, 0));
    g.element.TraceToleranceOutline(nullptr, 11, 10, kInk, 40);
    EXPECT_TRUE(std::all_of(g.element.m_contour.begin(), g.element.m_contour.end(), [](CPoint p) {
        return p.x >= 10 && p.x < 12 && p.y >= 9 && p.y < 12;
    }));
}

// A black line one pixel wide started in its middle: the first walk runs to
// one end, the second from the start to the other; every pixel walked off
// turns white, the two ends stay black.
TEST(MagicContour, BlackLineIsWalkedBothWaysAndWhitened)
{
    Fixture f(Pad({"...........", ".kkkkkkkkk.", "..........."}, 0, 0, 0, 7));
    RasterImage& img = f.element.m_pImage->m_bitmap;
    ASSERT_TRUE(f.element.TraceBlackOutline(img, img.Width(), img.Height(), 5, 1));
    const auto& pts = f.element.m_contour;
    std::set<int> xs;
    for (CPoint p : pts) xs.insert(p.x);
    EXPECT_EQ(*xs.begin(), 1);   // the left end's corner
    EXPECT_EQ(*xs.rbegin(), 10);  // the right end's far corner
    int black = 0;
    for (int x = 0; x < img.Width(); ++x)
        if ((img.GetPixelColor(x, 1) & 0xFFFFFF) == 0) ++black;
    EXPECT_EQ(black, 2);
    EXPECT_EQ(img.GetPixelColor(1, 1) & 0xFFFFFF, 0u);
    EXPECT_EQ(img.GetPixelColor(9, 1) & 0xFFFFFF, 0u);
    // The first walk ran east; the list was reversed before the second ran
    // west, so it goes from the right end to the left one.
    EXPECT_GT(pts.front().x, pts.back().x);
}

// Esc during a black trace.  Each step asks once in the trace and once per
// candidate tried (one for the first step, three for the next ones: north
// and north-east fail before east).  Seen by the trace, Esc fails it; seen
// by a step, it only ends the walk, whose points then decide.  What was
// walked off stays white either way.
TEST(MagicContour, EscapeStopsTheBlackTrace)
{
    static int polls, escapeAt;
    struct Case {
        int escapeAt;
        bool result;
    } cases[] = {{7, false}, {9, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.escapeAt);
        Fixture f(Pad({"...........", ".kkkkkkkkk.", "..........."}, 0, 0, 0, 7));
        RasterImage& img = f.element.m_pImage->m_bitmap;
        polls = 0;
        escapeAt = c.escapeAt;
        EBitmap::s_escapePressed = [] { return ++polls >= escapeAt; };
        EXPECT_EQ(f.element.TraceBlackOutline(img, img.Width(), img.Height(), 1, 1), c.result);
        EBitmap::s_escapePressed = nullptr;
        EXPECT_EQ(polls, c.escapeAt);
        EXPECT_EQ(img.GetPixelColor(1, 1) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(img.GetPixelColor(2, 1) & 0xFFFFFF, 0xFFFFFFu);
        EXPECT_EQ(img.GetPixelColor(3, 1) & 0xFFFFFF, 0u);
    }
}

// A region read through a copy enlarged by repeating pixels (each copy pixel
// shows the picture's pixel holding its centre; the copy's first row and
// column overwritten, as a scan's frame is), each picture pixel taken from
// the last copy pixel that repeats it: the border walked is the one walked
// on the picture itself, slanting steps by their middles, at any factor.
// A start outside the picture gives nothing.
TEST(MagicContour, RegionReadThroughAnEnlargedCopyIsWalkedOnThePicturePixels)
{
    const std::vector<std::string> rows = {
        "............",
        ".####.......",
        ".#####......",
        ".######.....",
        ".#######....",
        "..#######...",
        "...#######..",
        "....####....",
        "............",
    };
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    std::vector<std::uint8_t> cells(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) cells[static_cast<std::size_t>(y) * w + x] = rows[y][x] == '#' ? 1 : 0;
    EBitmap plain;
    ASSERT_TRUE(plain.TraceRegionEdges(cells.data(), w, h, 1, 1));
    for (double factor : {1.3, 2.0, 2.5, 4.0}) {
        SCOPED_TRACE(factor);
        const int W = static_cast<int>(factor * w), H = static_cast<int>(factor * h);
        const auto shown = [](int x, int n, int m) { return std::min(n - 1, static_cast<int>((x + 0.5) * n / m)); };
        std::vector<std::uint8_t> copy(static_cast<std::size_t>(W) * H);
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                copy[static_cast<std::size_t>(y) * W + x] =
                    x == 0 || y == 0 ? 2 : cells[static_cast<std::size_t>(shown(y, h, H)) * w + shown(x, w, W)];
        std::vector<int> columns(static_cast<std::size_t>(w)), lines(static_cast<std::size_t>(h));
        for (int x = 0; x < W; ++x) columns[static_cast<std::size_t>(shown(x, w, W))] = x;
        for (int y = 0; y < H; ++y) lines[static_cast<std::size_t>(shown(y, h, H))] = y;
        EBitmap through;
        EXPECT_TRUE(through.TraceRegionEdges(copy.data(), W, columns, lines, 1, 1));
        EXPECT_EQ(through.m_contour, plain.m_contour);
        EXPECT_FALSE(through.TraceRegionEdges(copy.data(), W, columns, lines, w, 1));
        EXPECT_TRUE(through.m_contour.empty());
    }
}

}  // namespace magic_contour_test
