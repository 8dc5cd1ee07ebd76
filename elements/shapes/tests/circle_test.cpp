// The circle: geometry, records, hit tests, the Bezier circle, the knife,
// radius dragging, breaking into arcs and the pie chart.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/tests/shape_fakes.h"
#include "geometry/scalcul.h"
#include "path/path.h"
#include "platform/strings.h"

namespace {

// Checks the circle element: geometry, stored records, hits, its Bezier form, cutting, radius
// dragging, breaking into arcs and pie charts. A circle is a bounding square plus a start and an
// end point; a new circle has both at three o'clock and is whole, and moving the end point makes
// it a pie. The breaking and chart tests read their results from a document's element list, whose
// order is part of what they check. Angles are compared in degrees counter-clockwise from three
// o'clock, as this helper computes them.
double AngleDeg(CPoint c, CPoint p)
{
    double a = std::atan2(static_cast<double>(p.y - c.y), static_cast<double>(p.x - c.x)) * 180.0 / M_PI;
    // atan2 answers from -180 to 180, so the lower half is raised by 360: straight down gives 270.
    // The margin of 0.01 keeps a value that rounding left just below zero near 0 and not near 360.
    if (a < -0.01) a += 360.0;
    return a;
}

TEST(Circle, DerivedGeometryAndFullCircleConstruction)
{
    ECircle c(0, 0, 1000, 1000);
    EXPECT_EQ(c.m_startPoint, CPoint(1000, 500));
    EXPECT_EQ(c.m_endPoint, CPoint(1000, 500));
    // Moving the end point to the top makes a pie, so the checks after SetExtent show that a new
    // extent makes the circle whole again, starting at three o'clock of the new square: radius
    // 1000 about (1000, 1000).
    c.m_endPoint = CPoint(500, 1000);
    c.SetExtent(0, 0, 2000, 2000);
    EXPECT_TRUE(c.IsWhole());
    EXPECT_EQ(c.m_startPoint, CPoint(2000, 1000));
}

TEST(Circle, ScaleByMinusOneAboutTheCentreTurnsThePoints)
{
    ECircle c(0, 0, 1000, 1000);
    c.m_endPoint = CPoint(500, 1000);
    c.Scale(500, 500, -1.0, 0);
    CRect b;
    c.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(0, 0, 1000, 1000));
    EXPECT_EQ(c.m_startPoint, CPoint(0, 500));
    EXPECT_EQ(c.m_endPoint, CPoint(500, 0));
}

TEST(Circle, MirrorOfAnOddWidthAndRotationAboutAPoint)
{
    ECircle c(10, 0, 15, 5);
    c.Mirror(5, -100, 5, 100, 0, 0);  // the centre (12, 2) goes to (-2, 2)
    CRect b;
    c.GetBounds(&b, 0);
    // The box is rebuilt around the moved centre: -2 - 2 = -4 on the left and, five wide, 1 on the
    // right. Reflecting the edges 10 and 15 themselves would give -5 and 0.
    EXPECT_EQ(b, ElemRect(-4, 0, 1, 5));
    EXPECT_EQ(c.m_direction, 1) << "a mirrored circle keeps its direction";
    ECircle r(1000, -500, 2000, 500);
    r.Rotate(0, 0, M_PI / 2);
    r.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(-500, 1000, 500, 2000));
    EXPECT_EQ(r.m_startPoint, CPoint(0, 2000));
}

TEST(Circle, InsideIsStrictAndTheOutlineHitIgnoresTheCentre)
{
    ECircle c(0, 0, 1000, 1000);
    EXPECT_EQ(c.IsNearPoint(500, 500), 1);
    EXPECT_EQ(c.IsNearPoint(1000, 500), 0) << "exactly at the half height";
    EXPECT_EQ(c.IsNearPoint(999, 500), 1);

    TestView view;  // one unit per pixel
    ECircle open(0, 0, 200, 200);
    // A hollow circle is hit on its outline but not at its centre, a solid one at its centre too,
    // so the brush is set explicitly in both cases.
    open.m_brush.lbStyle = 1;  // hollow
    const CPoint centre = view.DocToDev(100, 100);
    const CPoint edge = view.DocToDev(200, 100);
    EXPECT_EQ(open.HitTest(&view, centre.x, centre.y, 0), 0);
    EXPECT_EQ(open.HitTest(&view, edge.x - 1, edge.y, 0), 1);
    ECircle filled(0, 0, 200, 200);
    filled.m_brush.lbStyle = 0;
    EXPECT_EQ(filled.HitTest(&view, centre.x, centre.y, 0), 1);
}

TEST(Circle, RecordRoundTripsAtEveryLevelAndLeavesNothingAt85)
{
    ShapeServicesScope scope;
    ECircle c(0, 0, 20000, 20000);
    c.m_endPoint = CPoint(10000, 20000);
    c.m_direction = 0;
    c.m_engravePasses = 3;
    EXPECT_EQ(StoreRecord(c, 85), BaseBytes(c, 85)) << "level 85 stores no shape of its own";
    Bytes want104;
    // The expected record is built by hand, so a change in the order or width of the fields fails
    // here even if storing and loading still agree with each other. The 3 is m_engravePasses, and
    // the two points close the record.
    want104.Append(ShapeBytes(c, 104)).Put(0.0).Put(3);
    for (int i = 0; i < 4; ++i) want104.Put(0.0);
    want104.Put(0);
    for (int i = 0; i < 4; ++i) want104.Put(0.0);
    want104.Put(0).Inch(c.m_startPoint).Inch(c.m_endPoint);
    EXPECT_EQ(StoreRecord(c, 104), want104.b);
    for (int level : {71, 72, 80, 90, 100, 101, 102, 103, 104, 105, 106, 107}) {
        ECircle back;
        EXPECT_EQ(LoadRecord(back, StoreRecord(c, level), level), 0u) << level;
        EXPECT_EQ(back.m_startPoint, c.m_startPoint) << level;
        EXPECT_EQ(back.m_endPoint, c.m_endPoint) << level;
        // The direction is not carried below level 90, so the loaded circle has 1 there although
        // the stored one had 0.
        EXPECT_EQ(back.m_direction, level >= 90 ? 0 : 1) << level;
    }
}

TEST(Circle, BezierCircleHasFourQuartersOfKR2761)
{
    ECircle c(0, 0, 10000, 10000);
    c.m_endPoint = CPoint(5000, 10000);  // a pie still gives the full circle
    std::unique_ptr<EPath> p(BuildBezierCircle(&c));
    ASSERT_EQ(p->m_kinds, (std::vector<int>{kNodeMove, kNodeBezier, kNodeBezier, kNodeBezier, kNodeBezier}));
    // With radius 5000 each control point lies about 0.5523 x 5000 = 2761 from the nearest axis
    // point: 5000 + 2761 = 7761 and 5000 - 2761 = 2239.
    const std::vector<CPoint> want = {
        CPoint(5000, 10000), CPoint(7761, 10000), CPoint(10000, 7761), CPoint(10000, 5000), CPoint(10000, 2239),
        CPoint(7761, 0),     CPoint(5000, 0),     CPoint(2239, 0),     CPoint(0, 2239),     CPoint(0, 5000),
        CPoint(0, 7761),     CPoint(2239, 10000), CPoint(5000, 10000)};
    // Thirteen points are one start and three for each of the four quarters, running clockwise
    // from the top. One unit of slack below allows for rounding.
    ASSERT_EQ(p->m_points.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_NEAR(p->m_points[i].x, want[i].x, 1) << i;
        EXPECT_NEAR(p->m_points[i].y, want[i].y, 1) << i;
    }
    EXPECT_EQ(p->m_closed, 1);
}

TEST(Circle, KnifeCutsTwoClosedArcPiecesOrNothing)
{
    ECircle c(-10000, -10000, 10000, 10000);
    std::vector<EPath*> pieces;
    // The cut runs along x = 0 and crosses the circle at the top and the bottom. The pieces are
    // handed over through the vector, and the test deletes them.
    EXPECT_EQ(c.SplitAlongSegment(0, -20000, 0, 20000, &pieces, nullptr), 1);
    ASSERT_EQ(pieces.size(), 2u);
    for (EPath* p : pieces) {
        ASSERT_EQ(p->m_kinds, (std::vector<int>{kNodeMove, kNodeArc, kNodeLine}));
        EXPECT_EQ(p->m_points[1], CPoint(0, 0));
        EXPECT_EQ(p->m_points[2], CPoint(1, 0));
        EXPECT_EQ(p->m_points.front(), p->m_points.back());
        EXPECT_EQ(p->m_closed, 1);
        delete p;
    }
    // The deleted pieces are dropped from the list so that the last check sees only what the
    // failed cuts add.
    pieces.clear();
    EXPECT_EQ(c.SplitAlongSegment(0, 0, 0, 20000, &pieces, nullptr), 0) << "one crossing";
    // The line through this segment would pass through the centre, but the segment itself stays
    // outside: crossings count only between its ends.
    EXPECT_EQ(c.SplitAlongSegment(50000, 0, 60000, 0, &pieces, nullptr), 0) << "misses";
    EXPECT_TRUE(pieces.empty());
}

TEST(Circle, RadiusDragKeepsTheAnglesOfThePie)
{
    TestView view;
    ECircle c(-1000, -1000, 1000, 1000);
    c.m_endPoint = CPoint(0, 1000);
    const CPoint p = view.DocToDev(2000, 0);
    c.DrawNodeDrag(&view, nullptr, 0, 0, p.x, p.y);
    CRect b;
    c.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(-1000, -1000, 1000, 1000)) << "the preview changes nothing";
    // The drop commits what the preview only drew. The pointer is 2000 from the centre, which
    // becomes the radius, and both points keep their angles: 0 degrees at (2000, 0) and 90 degrees
    // at (0, 2000), with a unit of slack for x.
    c.DropNode(&view, p.x, p.y, 0, 0);
    c.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(-2000, -2000, 2000, 2000));
    EXPECT_EQ(c.m_startPoint, CPoint(2000, 0));
    EXPECT_NEAR(c.m_endPoint.x, 0, 1);
    EXPECT_EQ(c.m_endPoint.y, 2000);
}

TEST(Circle, DistortionRejectsAnEmptyCommit)
{
    ShapeServicesScope scope;
    ECircle c(0, 0, 1000, 1000);
    EXPECT_THROW(c.RestoreDistortionSource(0), CInvalidArgException);
    c.BeginDistortion(0, 0, 0);
    c.ResetDistortion();
    CRect b;
    c.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(0, 0, 1000, 1000));
}

// ---------------------------------------------------------------------------
// Breaking circles

TEST(BreakCircle, PiecesStartAtTheQuartersAndFollowTheCircleInReverse)
{
    ShapeServicesScope scope;
    auto* c = new ECircle(-10000, -10000, 10000, 10000);
    scope.document.elements.push_back(c);
    // The gap is a length along the circle: 1000 / 10000 = 0.1 radian, or 5.73 degrees. The circle
    // itself stays in the list, hence five elements for four pieces.
    ASSERT_EQ(c->BreakCircle(&scope.document, nullptr, 4, 1000, 0), 1);
    ASSERT_EQ(scope.document.elements.size(), 5u);
    // Inserted right after the circle: the last piece made comes first.
    std::vector<double> starts;
    auto it = std::next(scope.document.elements.begin());
    for (; it != scope.document.elements.end(); ++it) {
        auto* p = static_cast<EPath*>(*it);
        ASSERT_EQ(p->m_kinds, (std::vector<int>{kNodeMove, kNodeArc}));
        EXPECT_EQ(p->m_closed, 0);
        EXPECT_TRUE(p->IsSelected());
        starts.push_back(AngleDeg(CPoint(0, 0), p->m_points[0]));
        // Each arc spans 90 - 5.73 degrees.
        const double sweep = AngleDeg(CPoint(0, 0), p->m_points[3]) - starts.back();
        EXPECT_NEAR(sweep, 84.27, 0.05);
    }
    const std::vector<double> want = {270, 180, 90, 0};
    for (std::size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(starts[i], want[i], 0.05) << i;
}

TEST(BreakCircle, GapsMustFitAndClosedPiecesAreSlices)
{
    ShapeServicesScope scope;
    ECircle c(-10000, -10000, 10000, 10000);
    // The limit is on (n + 1) s: the circumference is 62831.85, so with four pieces a gap of
    // 12566.37 just fits, and 0.01 more makes no piece at all.
    const double C = 2.0 * 3.141592653589793 * 10000;
    const struct {
        int n;
        double s;
        int result;
        size_t pieces;
    } cases[] = {
        {4, C / 5, 1, 4},        // (n + 1) s equals the circumference
        {4, C / 5 + 0.01, 0, 0}, // one hair more
        {3, 0.0, 1, 3},          // arcs end to end
        {0, 100.0, 0, 0},        // no piece asked
        {-2, 100.0, 0, 0},
    };
    for (const auto& k : cases) {
        // A new document for each case keeps the counts apart. The circle is not in it, so only
        // the pieces are counted.
        FakeDocument doc;
        EXPECT_EQ(c.BreakCircle(&doc, nullptr, k.n, k.s, 0), k.result) << k.n << " " << k.s;
        EXPECT_EQ(doc.elements.size(), k.pieces) << k.n << " " << k.s;
    }
    FakeDocument doc;
    ASSERT_EQ(c.BreakCircle(&doc, nullptr, 2, 500, 1), 1);
    for (SElem* e : doc.elements) {
        auto* p = static_cast<EPath*>(e);
        EXPECT_EQ(p->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeArc, kNodeLine}));
        EXPECT_EQ(p->m_points.front(), CPoint(0, 0));
        EXPECT_EQ(p->m_points.back(), CPoint(0, 0));
        EXPECT_EQ(p->m_closed, 1);
    }
}

// ---------------------------------------------------------------------------
// Pie charts

TEST(PieChart, SlicesSweepByValueCounterClockwiseFromThreeOClock)
{
    ShapeServicesScope scope;
    auto* c = new ECircle(-10000, -10000, 10000, 10000);
    scope.document.elements.push_back(c);
    PieChartData data;
    data.values = {1, 1, 2};
    data.colours = {RGB(255, 0, 0), RGB(0, 255, 0), RGB(0, 0, 255)};
    data.legends = {"a", "b", "c"};
    ASSERT_EQ(c->MakePieChart(&scope.document, nullptr, data), 1);
    ASSERT_EQ(scope.document.elements.size(), 4u);
    std::vector<EPath*> slices;
    for (auto it = std::next(scope.document.elements.begin()); it != scope.document.elements.end(); ++it)
        slices.insert(slices.begin(), static_cast<EPath*>(*it));  // inserted after the circle: reversed
    const struct {
        double from, to;
        COLORREF colour;
    } want[] = {{0, 90, RGB(255, 0, 0)}, {90, 180, RGB(0, 255, 0)}, {180, 360, RGB(0, 0, 255)}};
    for (int i = 0; i < 3; ++i) {
        EPath* s = slices[static_cast<size_t>(i)];
        ASSERT_EQ(s->m_kinds, (std::vector<int>{kNodeMove, kNodeLine, kNodeArc, kNodeLine}));
        EXPECT_NEAR(AngleDeg(CPoint(0, 0), s->m_points[1]), std::fmod(want[i].from, 360.0), 0.05) << i;
        double to = AngleDeg(CPoint(0, 0), s->m_points[4]);
        // 360 degrees is the same point as 0, so AngleDeg gives about 0 for the end of the last
        // slice; a full turn is added before comparing.
        if (want[i].to == 360 && to < 1) to += 360;
        EXPECT_NEAR(to, want[i].to, 0.05) << i;
        EXPECT_EQ(s->GetBrushColor(), want[i].colour);
        EXPECT_EQ(s->GetPenColor(), 0u);
        EXPECT_TRUE(s->IsSelected());
    }
    EXPECT_EQ(scope.document.newSteps, (std::vector<bool>{true, false, false})) << "one undo step";
}

// The numbers are written as the user reads them: no trailing zeros and
// the decimal mark of the program's language.
TEST(PieChart, LabelsShowNumbersAndPercentagesBesideTheSlices)
{
    // The language is global, so it is kept here and put back at the end for the tests that
    // follow.
    const CString was = GetStringLanguage();
    struct Case {
        const char* language;
        std::vector<CString> texts;
    };
    // 12, 23, 45 and 12.5 of 92.5.
    const Case cases[] = {
        {"fr", {"12", "12,97 %", "23", "24,86 %", "45", "48,65 %", "12,5", "13,51 %"}},
        {"en", {"12", "12.97 %", "23", "24.86 %", "45", "48.65 %", "12.5", "13.51 %"}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.language);
        ShapeServicesScope scope;  // French, unless told otherwise
        SetStringLanguage(k.language);
        ECircle c(-10000, -10000, 10000, 10000);
        PieChartData data;
        data.values = {12, 23, 45, 12.5};
        // No colour is 0, so a label left with a black brush fails the check below.
        data.colours = {RGB(1, 0, 0), RGB(2, 0, 0), RGB(3, 0, 0), RGB(4, 0, 0)};
        data.includeValues = 1;
        data.percent = 1;
        ASSERT_EQ(c.MakePieChart(&scope.document, nullptr, data), 1);
        std::vector<CString> texts;
        for (SElem* e : scope.document.elements)
            if (e->IsTextLine()) texts.push_back(static_cast<ETextLine*>(e)->m_text);
        // Each slice gives its value and then its share of the sum: 12 / 92.5 = 12.97 %, 23 / 92.5
        // = 24.86 %.
        EXPECT_EQ(texts, k.texts);
        // Label texts take the slice's colour and no outline.
        for (SElem* e : scope.document.elements) {
            if (!e->IsTextLine()) continue;
            EXPECT_EQ(e->GetPenStyle(), 5);
            EXPECT_NE(e->GetBrushColor(), 0u);
        }
    }
    SetStringLanguage(was);
}

TEST(PieChart, LabelAnchorsFollowTheSideOfTheCircle)
{
    ShapeServicesScope scope;
    ECircle c(-10000, -10000, 10000, 10000);
    PieChartData data;
    data.values = {1, 2, 1};  // label points at 45, 180 and 315 degrees
    data.colours = {0, 0, 0};
    data.includeValues = 1;
    ASSERT_EQ(c.MakePieChart(&scope.document, nullptr, data), 1);
    std::vector<ETextLine*> texts;
    std::vector<EPath*> leaders;
    for (SElem* e : scope.document.elements) {
        if (e->IsTextLine()) texts.push_back(static_cast<ETextLine*>(e));
        // The slices are closed, so an open path in the list is taken for a leader line; its
        // second point is where the label hangs.
        if (e->IsPath() && !static_cast<EPath*>(e)->m_closed) leaders.push_back(static_cast<EPath*>(e));
    }
    ASSERT_EQ(texts.size(), 3u);
    ASSERT_EQ(leaders.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        const CPoint L2 = leaders[i]->m_points[1];
        EXPECT_NEAR(std::hypot(double(L2.x), double(L2.y)), 15000, 10) << "half an inch outside";
        CRect b;
        texts[i]->GetBounds(&b, 0);
        // Right half: the text starts at the label point; left half: it ends there.
        const int anchorX = L2.x >= 0 ? ElemLeft(b) : ElemRight(b);
        EXPECT_EQ(anchorX, L2.x) << i;
        EXPECT_EQ((ElemBottom(b) + ElemTop(b)) / 2, L2.y) << i;
    }
}

TEST(PieChart, NothingIsMadeOfValuesThatAddUpToZero)
{
    ShapeServicesScope scope;
    ECircle c(0, 0, 1000, 1000);
    PieChartData data;
    EXPECT_EQ(c.MakePieChart(&scope.document, nullptr, data), 0);
    // Values can cancel out: 1 and -1 leave a sum of 0, which gives no share to sweep by, just as
    // an empty list does.
    data.values = {1, -1};
    data.colours = {0, 0};
    EXPECT_EQ(c.MakePieChart(&scope.document, nullptr, data), 0);
    EXPECT_TRUE(scope.document.elements.empty());
}

TEST(PieChart, TitleFrameAndLegendSurroundTheChart)
{
    ShapeServicesScope scope;
    ECircle c(-10000, -10000, 10000, 10000);
    PieChartData data;
    data.values = {1, 1};
    data.colours = {RGB(9, 0, 0), RGB(8, 0, 0)};
    data.legends = {"Un", "Deux"};
    data.title = "Titre";
    data.frame = 1;
    data.includeLegend = 1;
    ASSERT_EQ(c.MakePieChart(&scope.document, nullptr, data), 1);
    std::vector<ETextLine*> texts;
    std::vector<EPath*> frames;
    for (SElem* e : scope.document.elements) {
        if (e->IsTextLine()) texts.push_back(static_cast<ETextLine*>(e));
        // Frames are told from slices by their number of nodes: five for a rectangle, four for
        // move, line, arc, line.
        if (e->IsPath() && static_cast<EPath*>(e)->m_kinds.size() == 5) frames.push_back(static_cast<EPath*>(e));
    }
    ASSERT_EQ(texts.size(), 3u);
    EXPECT_EQ(texts[0]->m_text, CString("Titre"));
    // Both slices have to be looked at: the first, from 0 to 180 degrees, reaches the top of the
    // circle, while the second gets no higher than the centre. The start value lies far below
    // either.
    int chartTop = -100000;
    for (SElem* e : scope.document.elements)
        if (e->IsPath() && static_cast<EPath*>(e)->m_kinds.size() == 4) {
            CRect b;
            e->GetBounds(&b, 0);
            chartTop = std::max(chartTop, static_cast<int>(ElemTop(b)));
        }
    CRect title;
    texts[0]->GetBounds(&title, 0);
    EXPECT_EQ(ElemBottom(title), chartTop + 2 * 1500) << "two title heights above the chart";
    EXPECT_EQ((ElemLeft(title) + ElemRight(title)) / 2, 0) << "centred over the chart";
    ASSERT_EQ(frames.size(), 2u) << "the chart's frame and the legend's";
    CRect legend1, legend2;
    texts[1]->GetBounds(&legend1, 0);
    texts[2]->GetBounds(&legend2, 0);
    EXPECT_EQ(ElemBottom(legend1) - ElemBottom(legend2), 2500) << "legend lines a quarter inch apart";
    EXPECT_EQ(texts[1]->GetBrushColor(), RGB(9, 0, 0));
}

}  // namespace
