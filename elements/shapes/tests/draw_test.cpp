// Shapes drawn into pixels: the pie on screen, its outline and its printed
// sector cover the same quarter; a custom pen style draws a second pass as a
// path; the transparent shadow shows its own colour on white and darkens
// what lies under it; in wireframe, or while the cut panel is open, the
// shadow draws no raster and the source only its outline.
#include <gtest/gtest.h>

#include <cmath>

#include <QImage>

#include <cstdlib>
#include <memory>
#include <tuple>

#include "color/pen_defaults.h"
#include "elements/display_settings.h"
#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/shadow.h"
#include "elements/shapes/tests/shape_fakes.h"
#include "elements/tests/draw_view.h"
#include "geometry/helpers.h"
#include "path/path.h"
#include "path/path_settings.h"
#include "platform/gfx/qt_surface.h"
#include "platform/gfx/raster_image.h"
#include "platform/gfx/recording_dc.h"

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kPen = RGB(0, 0, 255);
constexpr COLORREF kBrush = RGB(255, 0, 0);

struct StateGuard {
    bool wire = WireframeMode;
    bool panel = CutPanelOpen;
    int smooth = SmoothingSetting;
    int tool = g_currentToolId;
    bool directions = ShowDirections;
    StateGuard()
    {
        SmoothingSetting = 0;
        WireframeMode = false;
        CutPanelOpen = false;
        ShowDirections = false;
    }
    ~StateGuard()
    {
        WireframeMode = wire;
        CutPanelOpen = panel;
        SmoothingSetting = smooth;
        g_currentToolId = tool;
        ShowDirections = directions;
    }
};

COLORREF Px(const QImage& img, int x, int y)
{
    const QRgb c = img.pixel(x, y);
    return RGB(qRed(c), qGreen(c), qBlue(c));
}

// A circle (or an ellipse of a square box) of 10000 units centred on
// (10000, 10000), a pen of one pixel.
template <class Oval>
std::unique_ptr<Oval> Make(CPoint start, CPoint end, bool filled, int direction)
{
    auto c = std::make_unique<Oval>(5000, 5000, 15000, 15000);
    c->m_direction = direction;
    c->m_startPoint = start;
    c->m_endPoint = end;
    c->m_pen.lopnStyle = PS_SOLID;
    c->m_pen.lopnWidth.x = 100;
    c->m_pen.lopnColor = kPen;
    c->m_brush.lbStyle = filled ? BS_SOLID : BS_HOLLOW;
    c->m_brush.lbColor = kBrush;
    c->m_fillMode = 0;
    return c;
}

std::unique_ptr<EShape> Oval(bool ellipse, CPoint start, CPoint end, bool filled, int direction)
{
    if (ellipse) return Make<EEllipse>(start, end, filled, direction);
    return Make<ECircle>(start, end, filled, direction);
}

// A 200 x 200 screen at 100 units per pixel: the circle's centre is pixel
// (100, 100), its radius 50 pixels; up on the page is up on the screen.
class Screen : public ::testing::Test {
protected:
    void SetUp() override
    {
        img = QImage(200, 200, QImage::Format_RGB32);
        img.fill(qRgb(255, 255, 255));
        SetSurfaceImage(surface, &img);
        dc = std::make_unique<CClientDC>(&surface);
        view.width = view.height = 200;
    }
    void TearDown() override
    {
        dc.reset();
        SetSurfaceImage(surface, nullptr);
    }
    void Show(SElem& e) { e.Draw(&view, dc.get(), 0, 0, 200, 200, R2_COPYPEN); }

    StateGuard guard;
    QImage img;
    CSurface surface;
    std::unique_ptr<CClientDC> dc;
    DrawTestView view;
};

// Pixels of the quarters of the circle, half a radius from the centre.
struct Quarters {
    CPoint upperRight{125, 75}, upperLeft{75, 75}, lowerLeft{75, 125}, lowerRight{125, 125};
};

struct PieCase {
    const char* name;
    CPoint start, end;
    int direction;  // 1, the usual one: counter-clockwise on the page
    // Which quarters the pie covers: upper right, upper left, lower left,
    // lower right (as seen on the page).
    bool covers[4];
};

class PieDirection : public Screen, public ::testing::WithParamInterface<std::tuple<bool, PieCase>> {
protected:
    bool ellipse() const { return std::get<0>(GetParam()); }
    const PieCase& Case() const { return std::get<1>(GetParam()); }
};

TEST_P(PieDirection, FilledPieCoversTheQuartersCounterClockwiseFromStartToEnd)
{
    const PieCase& c = Case();
    auto pie = Oval(ellipse(), c.start, c.end, true, c.direction);
    Show(*pie);
    const Quarters q;
    const CPoint at[4] = {q.upperRight, q.upperLeft, q.lowerLeft, q.lowerRight};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Px(img, at[i].x, at[i].y), c.covers[i] ? kBrush : kWhite) << "quarter " << i;
}

TEST_P(PieDirection, OutlineRunsThroughTheSameQuarters)
{
    const PieCase& c = Case();
    auto arc = Oval(ellipse(), c.start, c.end, false, c.direction);
    Show(*arc);
    // Ink on the circle 45 degrees into each quarter, 50 pixels out.
    const int d = 35;  // 50 / sqrt(2)
    const CPoint mid[4] = {{100 + d, 100 - d}, {100 - d, 100 - d}, {100 - d, 100 + d}, {100 + d, 100 + d}};
    for (int i = 0; i < 4; ++i) {
        bool ink = false;
        for (int dy = -2; dy <= 2; ++dy)
            for (int dx = -2; dx <= 2; ++dx)
                if (Px(img, mid[i].x + dx, mid[i].y + dy) == kPen) ink = true;
        EXPECT_EQ(ink, c.covers[i]) << "quarter " << i;
    }
}

TEST_P(PieDirection, PrintedPieCoversTheSameQuartersOfThePage)
{
    const PieCase& c = Case();
    auto pie = Oval(ellipse(), c.start, c.end, true, c.direction);
    // The printer pass divides page units by the scale, without turning y:
    // page point (x, y) is image pixel (x / 100, y / 100).
    RasterImage page;
    ASSERT_TRUE(page.Create(200, 200, 24));
    page.Fill(kWhite);
    {
        auto pdc = page.CreateDC();
        pie->DrawPrintable(pdc.get(), 100.0, CRect(0, 0, 200, 200));
        pdc->Release();
    }
    const CPoint at[4] = {{125, 125}, {75, 125}, {75, 75}, {125, 75}};
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(page.GetPixelColor(at[i].x, at[i].y), c.covers[i] ? kBrush : kWhite) << "quarter " << i;
}

TEST_P(PieDirection, ConversionToAPathFollowsTheSameArc)
{
    const PieCase& c = Case();
    auto pie = Oval(ellipse(), c.start, c.end, true, c.direction);
    std::unique_ptr<EPath> path(pie->CloneTransformed(0, 100));
    int inQuarter[4] = {0, 0, 0, 0};
    for (const CPoint& p : path->m_points) {
        const int dx = p.x - 10000, dy = p.y - 10000;
        if (std::abs(dx) < 50 || std::abs(dy) < 50) continue;  // the centre and the axes
        const int quarter = dy > 0 ? (dx > 0 ? 0 : 1) : (dx < 0 ? 2 : 3);
        ++inQuarter[quarter];
    }
    for (int i = 0; i < 4; ++i) EXPECT_EQ(inQuarter[i] > 0, c.covers[i]) << "quarter " << i;
}

const PieCase kPies[] = {
    {"EastToNorth", CPoint(15000, 10000), CPoint(10000, 15000), 1, {true, false, false, false}},
    {"NorthToEast", CPoint(10000, 15000), CPoint(15000, 10000), 1, {false, true, true, true}},
    {"WestToEast", CPoint(5000, 10000), CPoint(15000, 10000), 1, {false, false, true, true}},
    {"SouthToWest", CPoint(10000, 5000), CPoint(5000, 10000), 1, {true, true, false, true}},
    // The other direction: clockwise from the start to the end.
    {"EastToNorthClockwise", CPoint(15000, 10000), CPoint(10000, 15000), 0, {false, true, true, true}},
};

INSTANTIATE_TEST_SUITE_P(Shapes, PieDirection, ::testing::Combine(::testing::Bool(), ::testing::ValuesIn(kPies)),
                         [](const auto& info) {
                             return std::string(std::get<0>(info.param) ? "Ellipse" : "Circle") +
                                    std::get<1>(info.param).name;
                         });

// ---------------------------------------------------------------------------
// Custom pen styles

struct PenStyleCase {
    const char* name;
    bool ellipse;
    int style;
    bool plainOutline;  // the shape's own pass draws the outline in its pen
    int passes;         // passes that make a pen
};

class CustomPenStyle : public Screen, public ::testing::WithParamInterface<PenStyleCase> {};

// Styles above 6 are line styles the shape pens cannot draw: the shape draws
// itself without an outline, then a second time as a path with its pen.
// That pass draws the outline alone; it never paints over the fill with the
// pen panel's current brush.
TEST_P(CustomPenStyle, SecondPassDrawsTheOutlineAsAPathAndKeepsTheFill)
{
    const PenStyleCase& c = GetParam();
    const LOGBRUSH savedBrush = CurrentBrush;
    CurrentBrush.lbStyle = BS_SOLID;
    CurrentBrush.lbColor = RGB(0, 255, 0);
    auto shape = Oval(c.ellipse, CPoint(15000, 10000), CPoint(15000, 10000), true, 1);
    shape->m_pen.lopnStyle = static_cast<UINT>(c.style);
    Show(*shape);
    CRecordingDC rec;
    shape->Draw(&view, &rec, 0, 0, 200, 200, R2_COPYPEN);
    CurrentBrush = savedBrush;

    EXPECT_EQ(Px(img, 100, 100), kBrush);
    EXPECT_EQ(Px(img, 130, 70), kBrush);
    // Round the outline (radius 50 pixels about (100, 100)): a plain pen
    // covers it all; a custom line style shows as dashes, pen and gaps.
    int onPen = 0;
    const int samples = 72;
    for (int k = 0; k < samples; ++k) {
        const double a = k * 2 * 3.14159265358979 / samples;
        const int x = 100 + static_cast<int>(std::lround(50 * std::cos(a)));
        const int y = 100 + static_cast<int>(std::lround(50 * std::sin(a)));
        bool pen = false;
        for (int dy = -2; dy <= 2 && !pen; ++dy)
            for (int dx = -2; dx <= 2 && !pen; ++dx)
                pen = Px(img, x + dx, y + dy) == kPen;
        onPen += pen;
    }
    if (c.plainOutline) {
        EXPECT_EQ(onPen, samples);
    } else {
        EXPECT_GT(onPen, 0);
        EXPECT_LT(onPen, samples);
    }
    // Each pass makes its pen afresh, miter limit first.
    EXPECT_EQ(rec.Count("SetMiterLimit"), static_cast<size_t>(c.passes));
}

const PenStyleCase kPenStyles[] = {
    {"CircleSolid", false, PS_SOLID, true, 1},
    {"CircleStyle7", false, 7, false, 2},
    {"CircleStyle9", false, 9, false, 2},
    {"EllipseSolid", true, PS_SOLID, true, 1},
    {"EllipseStyle7", true, 7, false, 2},
};

INSTANTIATE_TEST_SUITE_P(Shapes, CustomPenStyle, ::testing::ValuesIn(kPenStyles),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Silhouettes

struct SilhouetteCase {
    const char* name;
    CRect box;  // document units
};

class OvalSilhouette : public ::testing::TestWithParam<SilhouetteCase> {};

// On screen a whole filled oval's silhouette is the oval grown by the four-
// pixel rim's half, filled: it covers the stroked and filled outline but for
// pixels on its edge.
TEST_P(OvalSilhouette, CoversTheOutlineStrokedFourPixelsWideToWithinItsEdge)
{
    DrawTestView view;
    view.width = view.height = 200;
    const CRect box = GetParam().box;
    EEllipse e(box.left, box.top, box.right, box.bottom);
    e.m_brush.lbStyle = BS_SOLID;
    e.m_pen.lopnStyle = PS_SOLID;
    CRect R = view.DocToDevRect(box.left, box.top, box.right, box.bottom);
    R.NormalizeRect();
    const int m = 10;
    CRect D = R;
    D.InflateRect(m, m);
    RasterImage fast;
    ASSERT_TRUE(e.RenderToBitmap(&fast, kWhite, D.left, D.top, D.right, D.bottom, D.left, D.top, D.right, D.bottom,
                                 m, m, 0, &view));
    // The outline drawn here the long way: stroked four pixels wide and
    // filled.
    RasterImage slow;
    ASSERT_TRUE(slow.Create(D.Width(), D.Height(), 24));
    slow.Fill(RGB(0, 0, 0));
    CPointArray pts;
    const CPoint s = view.DocToDev(box.right, (box.top + box.bottom) / 2);
    FlattenEllipseArc(R.left, R.top, R.right, R.bottom, s.x, s.y, s.x, s.y, 1, 20.0, pts);
    for (CPoint& p : pts) p = CPoint(p.x - R.left + m, p.y - R.top + m);
    {
        auto dc = slow.CreateDC();
        CBrush brush(kWhite);
        CPen pen(PS_SOLID, 4, kWhite);
        dc->SelectObject(&brush);
        dc->SelectObject(&pen);
        dc->BeginPath();
        dc->Polygon(pts.data(), static_cast<int>(pts.size()));
        dc->EndPath();
        dc->StrokeAndFillPath();
        dc->Release();
    }
    ASSERT_EQ(fast.Width(), slow.Width());
    ASSERT_EQ(fast.Height(), slow.Height());
    int ink = 0, differ = 0, inner = 0;
    auto white = [&](const RasterImage& img, int x, int y) { return img.GetPixelColor(x, y) == kWhite; };
    for (int y = 0; y < slow.Height(); ++y)
        for (int x = 0; x < slow.Width(); ++x) {
            if (white(slow, x, y)) ++ink;
            if (white(slow, x, y) == white(fast, x, y)) continue;
            ++differ;
            // A differing pixel lies on the edge of the stroked shape.
            bool edge = false;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (white(slow, x + dx, y + dy) != white(slow, x, y)) edge = true;
            if (!edge) ++inner;
        }
    EXPECT_GT(ink, 100);
    EXPECT_EQ(inner, 0);
    EXPECT_LT(differ, ink / 10);
}

INSTANTIATE_TEST_SUITE_P(Shapes, OvalSilhouette,
                         ::testing::Values(SilhouetteCase{"Round", CRect(5000, 5000, 12000, 12000)},
                                           SilhouetteCase{"Wide", CRect(2000, 8000, 17000, 11000)},
                                           SilhouetteCase{"Thin", CRect(2000, 9000, 16000, 9800)}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Transparent shadow

constexpr COLORREF kShadow = RGB(120, 140, 200);

// A red disc of 7000 units from (5000, 5000) with its shadow 3000 units to
// the right and 3000 down.  On screen the disc is centred on (85, 115) and
// the shadow on (115, 145), both 35 pixels round.
std::unique_ptr<CShadow> DiscWithShadow()
{
    ECircle disc(5000, 5000, 12000, 12000);
    disc.m_pen.lopnStyle = PS_SOLID;
    disc.m_pen.lopnWidth.x = 100;
    disc.m_pen.lopnColor = kBrush;
    disc.m_brush.lbStyle = BS_SOLID;
    disc.m_brush.lbColor = kBrush;
    return std::make_unique<CShadow>(&disc, 3000, -3000, kShadow);
}

const CPoint kShadowOnly(130, 160);
const CPoint kDiscOnly(70, 100);

struct Ground {
    const char* name;
    QRgb fill;
};

class ShadowOnGround : public Screen, public ::testing::WithParamInterface<Ground> {};

TEST_P(ShadowOnGround, DarkensTheGroundByTheShadowsComplement)
{
    const QRgb ground = GetParam().fill;
    img.fill(ground);
    auto shadow = DiscWithShadow();
    Show(*shadow);
    auto expect = [](int g, int s) { return std::max(0, g - (255 - s)); };
    const COLORREF want = RGB(expect(qRed(ground), GetRValue(kShadow)), expect(qGreen(ground), GetGValue(kShadow)),
                              expect(qBlue(ground), GetBValue(kShadow)));
    EXPECT_EQ(Px(img, kShadowOnly.x, kShadowOnly.y), want);
    // The source is drawn on top of its shadow; beyond both the ground stays.
    EXPECT_EQ(Px(img, kDiscOnly.x, kDiscOnly.y), kBrush);
    EXPECT_EQ(Px(img, 100, 130), kBrush);
    EXPECT_EQ(Px(img, 180, 20), RGB(qRed(ground), qGreen(ground), qBlue(ground)));
}

const Ground kGrounds[] = {
    // On white the shadow shows exactly its colour.
    {"White", qRgb(255, 255, 255)},
    {"Grey", qRgb(200, 200, 200)},
    {"Yellow", qRgb(250, 230, 20)},
};

INSTANTIATE_TEST_SUITE_P(Shadow, ShadowOnGround, ::testing::ValuesIn(kGrounds),
                         [](const auto& info) { return std::string(info.param.name); });

struct QuietCase {
    const char* name;
    bool wireframe, cutPanel;
    COLORREF discInside;  // inside the source, away from its outline
};

class ShadowWithoutRaster : public Screen, public ::testing::WithParamInterface<QuietCase> {};

TEST_P(ShadowWithoutRaster, DrawsOnlyTheSource)
{
    const QuietCase& c = GetParam();
    WireframeMode = c.wireframe;
    CutPanelOpen = c.cutPanel;
    auto shadow = DiscWithShadow();
    Show(*shadow);
    EXPECT_EQ(Px(img, kShadowOnly.x, kShadowOnly.y), kWhite);
    EXPECT_EQ(Px(img, kDiscOnly.x, kDiscOnly.y), c.discInside);
    // The source's outline is there: some ink on the disc's left edge.
    bool ink = false;
    for (int x = 47; x <= 53; ++x)
        if (Px(img, x, 115) != kWhite) ink = true;
    EXPECT_TRUE(ink);
}

const QuietCase kQuiet[] = {
    // Wireframe: the source as a hollow outline.
    {"Wireframe", true, false, kWhite},
    // The cut panel open: the source as it is, the shadow left out.
    {"CutPanelOpen", false, true, kBrush},
};

INSTANTIATE_TEST_SUITE_P(Shadow, ShadowWithoutRaster, ::testing::ValuesIn(kQuiet),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
