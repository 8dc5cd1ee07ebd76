// Preview shapes: one-call drawing with their own pen and brush, the pen
// width in pixels, and the paths and groups made from them.
#include "document/doc.h"
#include "elements/display_settings.h"
#include "platform/gfx/recording_dc.h"
#include "raster/picture_double.h"
#include "raster_test_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace picture_double_test {

namespace {

PreviewOutline Square(double l, double b, double r, double t, bool clockwise = false)
{
    PreviewOutline o;
    if (!clockwise)
        o.vertices = {{l, b}, {r, b}, {r, t}, {l, t}};
    else
        o.vertices = {{l, b}, {l, t}, {r, t}, {r, b}};
    return o;
}

struct Screen {
    RasterTestView view;
    RasterImage image;
    Screen()
    {
        image.Create(800, 600, 24);
        image.Fill(RGB(255, 255, 255));
    }
    COLORREF At(int x, int y)
    {
        const CPoint d = view.DocToDev(x, y);
        return image.GetPixelColor(d.x, d.y);
    }
};

}  // namespace

TEST(PictureDouble, DefaultsDrawABlackFillWithoutOutline)
{
    PictureDouble shape;
    shape.m_outlines.push_back(Square(0, 0, 20000, 20000));
    Screen s;
    {
        auto dc = s.image.CreateDC();
        shape.Draw(&s.view, dc.get());
    }
    EXPECT_EQ(s.At(10000, 10000), RGB(0, 0, 0));
    EXPECT_EQ(s.At(25000, 10000), RGB(255, 255, 255));
    // In wireframe display: a black outline and no fill.
    WireframeMode = true;
    Screen w;
    {
        auto dc = w.image.CreateDC();
        shape.Draw(&w.view, dc.get());
    }
    WireframeMode = false;
    EXPECT_EQ(w.At(10000, 10000), RGB(255, 255, 255));
    EXPECT_EQ(w.image.GetPixelColor(0, 500), RGB(0, 0, 0));
}

TEST(PictureDouble, PenWidthInPixels)
{
    PictureDouble shape;
    RasterTestView view;
    view.sx = 10;
    EXPECT_EQ(shape.GetPixelPenWidth(&view, 30), 3);
    view.sx = 40;
    EXPECT_EQ(shape.GetPixelPenWidth(&view, 30), 1);
    view.sx = 0;
    EXPECT_EQ(shape.GetPixelPenWidth(&view, 300), 1);
}

// Two outlines in one call under the winding rule: an inner outline turning
// the other way leaves a hole.
TEST(PictureDouble, OneCallWithTheWindingRule)
{
    PictureDouble shape;
    shape.SetBrush(RGB(0, 0, 255), BS_SOLID);
    shape.m_outlines.push_back(Square(0, 0, 30000, 30000));
    shape.m_outlines.push_back(Square(10000, 10000, 20000, 20000, true));
    CRecordingDC rec;
    RasterTestView view;
    shape.Draw(&view, &rec);
    EXPECT_EQ(rec.Count("PolyPolygon"), 1u);
    EXPECT_EQ(rec.Count("Polygon"), 0u);
    Screen s;
    {
        auto dc = s.image.CreateDC();
        shape.Draw(&s.view, dc.get());
    }
    EXPECT_EQ(s.At(5000, 5000), RGB(0, 0, 255));
    EXPECT_EQ(s.At(15000, 15000), RGB(255, 255, 255));
}

TEST(PictureDouble, PathsAndGroupsFromTheOutlines)
{
    PictureDouble shape;
    shape.m_brushColor = RGB(200, 0, 0);
    shape.m_outlines.push_back(Square(0, 0, 1000, 1000));
    shape.m_outlines.back().directionFlag = 1;
    shape.m_outlines.push_back(Square(2000, 0, 3000, 1000));
    SElemList paths;
    int changed = 0;
    shape.ToPaths(paths, 0, 0, 0.5, &changed);
    ASSERT_EQ(paths.size(), 2u);
    for (SElem* e : paths) {
        EXPECT_TRUE(e->IsPath());
        EXPECT_TRUE(e->m_closed);
    }
    auto* first = static_cast<EPath*>(paths.front());
    EXPECT_EQ(first->m_points.size(), 5u);
    EXPECT_EQ(first->m_points.front(), first->m_points.back());
    for (SElem* e : paths) delete e;
    SDoc doc;
    RasterTestView view;
    SElem* group = shape.ApplyRotation(&view, &doc, 0, 0, 0, 0, 0, 0);
    ASSERT_EQ(doc.m_elements.size(), 1u);
    EXPECT_EQ(doc.m_elements.front(), group);
    auto* g = static_cast<EPicture*>(group);
    EXPECT_EQ(g->m_kind, 1);
    EXPECT_EQ(g->GetCount(), 2);
    EXPECT_TRUE(g->IsSelected());
    EXPECT_EQ(g->m_outlineCounts.size(), 2u) << "each outline in the group's cache";
    CRect r;
    g->GetBounds(&r, 0);
    EXPECT_EQ(r, ElemRect(0, 0, 3000, 1000));
    PictureDouble copy = shape;
    EXPECT_EQ(copy.m_outlines.size(), 2u);
    EXPECT_EQ(copy.m_brushColor, RGB(200, 0, 0));
}

// An open outline (a line) is drawn as a line beside the filled set, and
// stays open in the group made from the turned outlines.
TEST(PictureDouble, AnOpenOutlineStaysALine)
{
    PictureDouble shape;
    shape.SetBrush(RGB(0, 0, 255), BS_SOLID);
    shape.m_penStyle = PS_SOLID;
    shape.m_outlines.push_back(Square(0, 0, 10000, 10000));
    PreviewOutline line;
    line.vertices = {{20000, 0}, {30000, 5000}, {40000, 0}};
    line.open = true;
    shape.m_outlines.push_back(line);
    CRecordingDC rec;
    RasterTestView view;
    shape.Draw(&view, &rec);
    EXPECT_EQ(rec.Count("Polygon"), 1u) << "the square alone is filled";
    EXPECT_EQ(rec.Count("PolyPolygon"), 0u);
    EXPECT_EQ(rec.Count("Polyline"), 1u);
    Screen s;
    {
        auto dc = s.image.CreateDC();
        shape.Draw(&s.view, dc.get());
    }
    EXPECT_EQ(s.At(30000, 2000), RGB(255, 255, 255)) << "under the line's peak: not filled";

    SDoc doc;
    SElem* group = shape.ApplyRotation(&view, &doc, 0, 0, 0, 0, 0, 0);
    auto* g = static_cast<EPicture*>(group);
    ASSERT_EQ(g->GetCount(), 2);
    auto* square = static_cast<EPath*>(g->GetAt(0));
    auto* path = static_cast<EPath*>(g->GetAt(1));
    EXPECT_TRUE(square->m_closed);
    EXPECT_EQ(square->m_points.size(), 5u);
    EXPECT_FALSE(path->m_closed);
    ASSERT_EQ(path->m_points.size(), 3u) << "not drawn back to its start";
    EXPECT_EQ(path->m_points.back(), CPoint(40000, 0));
}

}  // namespace picture_double_test
