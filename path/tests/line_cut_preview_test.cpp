// The transform-drag preview and mouse selection of a path.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "elements/display_settings.h"
#include "path/path.h"
#include "path/tests/test_view.h"
#include "platform/gfx/gdi.h"
#include "platform/gfx/raster_image.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace line_cut_preview_test {

namespace {

std::unique_ptr<EPath> Square(int x, int y, int side, BOOL filled)
{
    auto p = std::unique_ptr<EPath>(MakePath({kNodeMove, kNodeLine, kNodeLine, kNodeLine, kNodeLine},
                                             {{x, y}, {x + side, y}, {x + side, y + side}, {x, y + side}, {x, y}}, 1));
    p->RecalcBounds(1);
    p->m_closed = 1;
    p->m_brush.lbStyle = filled ? BS_SOLID : BS_HOLLOW;
    return p;
}

// A zigzag of n nodes (one move, n - 1 lines).
std::unique_ptr<EPath> Zigzag(int nodes)
{
    std::vector<int> kinds(nodes, kNodeLine);
    kinds[0] = kNodeMove;
    std::vector<CPoint> pts;
    for (int i = 0; i < nodes; ++i)
        pts.push_back(CPoint(i * 100, (i % 2) * 1000));
    auto p = std::unique_ptr<EPath>(MakePath(kinds, pts, 0));
    p->RecalcBounds(1);
    return p;
}

int InkPixels(const RasterImage& img)
{
    int ink = 0;
    for (int y = 0; y < img.Height(); ++y)
        for (int x = 0; x < img.Width(); ++x)
            if (img.GetPixelColor(x, y) != RGB(255, 255, 255))
                ++ink;
    return ink;
}

}  // namespace

TEST(TransformPreview, NodeByNodeBelowTheLimitAndItsBoundsFromIt)
{
    struct Row {
        int nodes;
        std::size_t commands, points;
    } rows[] = {{499, 499, 499}, {500, 5, 5}, {2000, 5, 5}};
    for (const Row& r : rows) {
        auto p = Zigzag(r.nodes);
        p->PrepareTransformPreviewLists(0);
        EXPECT_EQ(p->m_previewTypes.size(), r.commands) << r.nodes;
        EXPECT_EQ(p->m_previewPoints.size(), r.points) << r.nodes;
        EXPECT_EQ(p->m_previewTypes.front(), 6) << r.nodes;
        if (r.nodes >= EPath::kPreviewNodeLimit) {
            // One move and four lines round the bounds, back to the start.
            EXPECT_EQ(p->m_previewPoints.front(), p->m_previewPoints.back());
            EXPECT_EQ(p->m_previewPoints[2], CPoint((r.nodes - 1) * 100, 1000));
        }
    }
}

TEST(TransformPreview, CurvesArcsAndRectangleOnly)
{
    // Move, cubic, quarter arc counter-clockwise about (0, 0) of radius 10000,
    // a quadratic, a line.
    auto p = std::unique_ptr<EPath>(MakePath({kNodeMove, kNodeBezier, kNodeArc, kNodeQuadratic, kNodeLine},
                                             {{-10000, -5000},
                                              {-9000, -4000},
                                              {-8000, -1000},
                                              {10000, 0},
                                              {0, 0},
                                              {0, 0},
                                              {0, 10000},
                                              {-3000, 12000},
                                              {-6000, 10000},
                                              {-6000, 0}},
                                             0));
    p->RecalcBounds(1);
    p->PrepareTransformPreviewLists(0);
    const auto& t = p->m_previewTypes;
    ASSERT_GE(t.size(), 4u);
    EXPECT_EQ(t[0], 6);
    EXPECT_EQ(t[1], 4);
    const auto lines = std::count(t.begin() + 2, t.end() - 2, 2);
    // A quarter turn in steps of 0.2 radian: about eight steps.
    EXPECT_GE(lines, 8);
    EXPECT_LE(lines, 10);
    EXPECT_EQ(t[t.size() - 2], 4);  // the quadratic as its cubic
    EXPECT_EQ(t.back(), 2);
    std::size_t used = 0;
    for (BYTE c : t)
        used += c == 4 ? 3 : 1;
    EXPECT_EQ(used, p->m_previewPoints.size());
    EXPECT_EQ(p->m_previewPoints.back(), CPoint(-6000, 0));

    BOOL rectangleOnly = 1;
    p->PrepareTransformPreview(nullptr, &rectangleOnly, nullptr);
    EXPECT_TRUE(p->m_previewTypes.empty());
    EXPECT_TRUE(p->m_previewPoints.empty());
}

TEST(TransformPreview, DrawsTheMovedOutlineOrItsRectangle)
{
    TestView view(100.0, 0, 40000);  // 100 units a pixel, y down from 40000
    ElemView* const saved = ActiveElemView;
    ActiveElemView = &view;
    auto p = Square(2000, 12000, 10000, 0);
    p->PrepareTransformPreviewLists(0);
    Matrice move;  // identity moved by (5000, 0)
    move.m00 = 1;
    move.m11 = 1;
    move.m02 = 5000;
    auto draw = [&](int rectangleOnly, const Matrice& m) {
        RasterImage img;
        img.Create(400, 400, 24);
        img.Fill(RGB(255, 255, 255));
        {
            CImageDC dc(img);
            dc.SelectStockObject(BLACK_PEN);
            p->DrawTransformPreview(&dc, &m, 0, 0, rectangleOnly, 0);
            dc.Release();
        }
        return img;
    };
    const RasterImage outline = draw(0, move);
    // The square's left edge moved to x = 7000 (pixel 70), rows 280 .. 180.
    EXPECT_NE(outline.GetPixelColor(70, 230), RGB(255, 255, 255));
    EXPECT_EQ(outline.GetPixelColor(20, 230), RGB(255, 255, 255));
    EXPECT_NE(outline.GetPixelColor(170, 230), RGB(255, 255, 255));
    const RasterImage rect = draw(1, move);
    EXPECT_NE(rect.GetPixelColor(70, 230), RGB(255, 255, 255));
    EXPECT_GT(InkPixels(rect), 300);

    // Scaled past the view's coordinate limit: the visible part of the
    // rectangle is drawn, not the outline.
    // Corner (left, bottom) lands on pixel (10, 200); the rest lies far off.
    Matrice huge;
    huge.m00 = 1000;
    huge.m11 = 1000;
    huge.m02 = 1000 - 2000 * 1000.0;
    huge.m12 = 20000 - 12000 * 1000.0;
    const RasterImage big = draw(0, huge);
    EXPECT_NE(big.GetPixelColor(10, 100), RGB(255, 255, 255));
    EXPECT_NE(big.GetPixelColor(200, 200), RGB(255, 255, 255));
    EXPECT_EQ(big.GetPixelColor(200, 100), RGB(255, 255, 255));
    ActiveElemView = saved;
}

TEST(PathSelection, InsideForFilledPathsNearTheOutlineOtherwise)
{
    TestView view(10.0, 0, 20000);
    const bool savedWire = WireframeMode;
    WireframeMode = false;
    struct Row {
        BOOL filled;
        bool wire;
        int force;
        CPoint click;  // device
        BOOL selects;
    } rows[] = {
        {1, false, 0, {600, 1400}, 1},  // inside a filled square
        {0, false, 0, {600, 1400}, 0},  // inside, not filled
        {0, false, 1, {600, 1400}, 1},  // forced
        {1, true, 0, {600, 1400}, 0},   // outline display
        {0, false, 0, {102, 1400}, 1},  // 2 pixels from the left edge
        {0, false, 0, {105, 1400}, 0},  // 5 pixels off
    };
    for (const Row& r : rows) {
        WireframeMode = r.wire;
        auto p = Square(1000, 1000, 10000, r.filled);  // device x 100 .. 1100, y 1900 .. 900
        EXPECT_EQ(p->SelectIfHit(&view, r.click.x, r.click.y, r.force), r.selects)
            << r.filled << r.wire << r.force << " " << r.click.x;
        EXPECT_EQ(p->IsSelected(), r.selects);
        // A miss leaves the selection as it was.
        p->Select(1);
        p->SelectIfHit(&view, 5000, 5000, r.force);
        EXPECT_TRUE(p->IsSelected());
    }
    WireframeMode = savedWire;
    // A locked path is never picked.
    auto locked = Square(1000, 1000, 10000, 1);
    locked->m_locked = 1;
    EXPECT_FALSE(locked->SelectIfHit(&view, 600, 1400, 1));
    EXPECT_FALSE(locked->SelectIfHit(&view, 101, 1400, 0));
    EXPECT_FALSE(locked->IsSelected());

    auto p = Square(1000, 1000, 10000, 0);
    EXPECT_TRUE(p->SelectIfInside(&view, CRect(50, 800, 1200, 2000)));
    EXPECT_FALSE(p->SelectIfInside(&view, CRect(50, 800, 1100, 2000)));  // right edge on the bounds
    EXPECT_FALSE(p->IsSelected());
    EXPECT_TRUE(p->SelectIfInside(&view, CRect(1200, 2000, 50, 800)));  // normalised first
    p->m_locked = 1;
    EXPECT_FALSE(p->SelectIfInside(&view, CRect(50, 800, 1200, 2000)));
}

}  // namespace line_cut_preview_test
