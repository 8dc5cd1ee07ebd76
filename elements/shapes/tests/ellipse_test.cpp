// The ellipse: geometry, records at every level, attribute blocks, copies,
// conversion into paths, arc handles, the eraser and the cut output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <list>
#include <memory>
#include <string>

#include "elements/shapes/circle.h"
#include "elements/shapes/ellipse.h"
#include "elements/shapes/tests/shape_fakes.h"
#include "path/path.h"

namespace {

// A new ellipse puts both arc points at angle zero, the right-hand end of the horizontal axis: the
// box (0, 0)-(2000, 1000) has its centre at (1000, 500) and so gives (2000, 500). Coinciding
// points are what a whole ellipse has.
TEST(Ellipse, DerivedGeometryAndTheStartAtAngleZero)
{
    EEllipse e(0, 0, 2000, 1000);
    CRect b;
    e.GetBounds(&b, 0);
    EXPECT_EQ((ElemLeft(b) + ElemRight(b)) / 2, 1000);
    EXPECT_EQ((ElemBottom(b) + ElemTop(b)) / 2, 500);
    EXPECT_EQ(e.m_startPoint, CPoint(2000, 500));
    EXPECT_EQ(e.m_endPoint, CPoint(2000, 500));
    EXPECT_EQ(e.m_direction, 1);
    EXPECT_EQ(e.m_closed, 1);
    EXPECT_EQ(e.m_version, 6);

    e.SetArcPoints(2000, 500, 1000, 1000);
    EXPECT_FALSE(e.IsWhole());
    // SetExtent drops the arc set above and puts both points at angle zero of the new box; a
    // caller that wants to keep a pie has to set its points again afterwards.
    e.SetExtent(0, 0, 4000, 2000);
    EXPECT_TRUE(e.IsWhole()) << "setting the extent makes a whole ellipse";
    EXPECT_EQ(e.m_startPoint, CPoint(4000, 1000));
}

TEST(Ellipse, InsideTestCountsTheWholeEllipse)
{
    EEllipse e(0, 0, 2000, 1000);
    e.SetArcPoints(2000, 500, 1000, 1000);  // a pie: still the whole ellipse
    // The test is strict: (1000, 1000) and (2000, 500) lie exactly on the outline and count as
    // outside. (1000, 10) is 490 of 500 units from the centre, and 0.98 squared is about 0.96, so
    // it is still inside.
    const struct {
        int x, y;
        BOOL inside;
    } cases[] = {{1000, 500, 1}, {1900, 500, 1}, {0, 0, 0}, {1000, 1000, 0}, {2000, 500, 0}, {1000, 10, 1}};
    for (const auto& c : cases) EXPECT_EQ(e.IsNearPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
    // A vertical radius of zero cannot be divided by; such an ellipse has no inside, not even at
    // its centre.
    EEllipse flat(0, 0, 2000, 0);
    EXPECT_EQ(flat.IsNearPoint(1000, 0), 0);
}

TEST(Ellipse, MirrorMovesTheCentreAndRunsTheOtherWay)
{
    EEllipse e(0, 0, 2000, 1000);
    // The axis is the line x = 3000, so x becomes 6000 - x: the sides 0 and 2000 land on 6000 and
    // 4000, and the start point ends up at the left end. A reflection reverses the turning sense,
    // so m_direction has to flip too, or a pie would show its other part.
    e.Mirror(3000, 0, 3000, 1000, 0, 0);
    CRect b;
    e.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(4000, 0, 6000, 1000));
    EXPECT_EQ(e.m_startPoint, CPoint(4000, 500));
    EXPECT_EQ(e.m_endPoint, CPoint(4000, 500));
    EXPECT_EQ(e.m_direction, 0);
    e.Rotate(0, 0, 1.0);
    e.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(4000, 0, 6000, 1000)) << "an ellipse keeps its axes";
}

TEST(Ellipse, ScaleKeepsThePointsOnTheOutline)
{
    EEllipse e(0, 0, 2000, 1000);
    e.SetArcPoints(2000, 500, 1000, 1000);
    e.m_pen.lopnWidth.x = 100;
    e.m_penRescale = 1;
    e.Scale(0, 0, 2.0, 1);
    CRect b;
    e.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(0, 0, 4000, 2000));
    EXPECT_EQ(e.m_startPoint, CPoint(4000, 1000));
    EXPECT_EQ(e.m_endPoint, CPoint(2000, 2000));
    EXPECT_EQ(e.GetPenWidth(), 200);
    // The factors apply to distances from the old left and top sides, laid off from the new ones.
    // The start point (4000, 1000) gives x = 1000 + 4000 * 0.5 = 3000 and y = 2000 - 1000 * 0.5 =
    // 1500.
    e.SetScaledBounds(1000, 1000, 3000, 2000, 0.5, 0.5, 0);
    EXPECT_EQ(e.m_startPoint, CPoint(3000, 1500)) << "anchored at the left and top sides";
}

// The archive record: fields after the shape part at each level.
TEST(Ellipse, RecordHoldsItsFieldsByLevel)
{
    ShapeServicesScope scope;
    EEllipse e(0, 0, 20000, 10000);
    e.SetArcPoints(20000, 5000, 10000, 10000);
    e.m_direction = 0;
    e.m_engraveDepth = 0.25;
    e.m_engravePasses = 3;
    e.m_effectParams.first[0] = 1.5;
    e.m_effectParams.flag = 1;
    e.m_effectParams.second[3] = -2.0;
    e.m_mask = 1;
    // The levels lie around the changes in layout. Level 85 matches none of the branches below:
    // its record ends with the shape part and has no arc points.
    for (int level : {71, 72, 80, 85, 90, 100, 103, 104, 105, 107}) {
        Bytes want;
        want.Append(ShapeBytes(e, level));
        if (level == 71 || level == 72 || level == 80) {
            // Points are stored in inches of 10000 units, so (20000, 5000) becomes 2.0 and 0.5.
            want.Inch(e.m_startPoint).Inch(e.m_endPoint);
        } else if (level == 90 || (level >= 100 && level <= 103)) {
            want.Put(0).Inch(e.m_startPoint).Inch(e.m_endPoint);
        } else if (level >= 104) {
            // m_mask joins at level 105, ahead of the fields that level 104 already has.
            if (level >= 105) want.Put(1);
            // The order is depth, passes, the four values of first, the flag, the four values of
            // second, the direction, then the points. The zeros for unset entries have to be
            // there, since nothing in the record names its fields.
            want.Put(0.25).Put(3).Put(1.5).Put(0.0).Put(0.0).Put(0.0).Put(1);
            want.Put(0.0).Put(0.0).Put(0.0).Put(-2.0).Put(0).Inch(e.m_startPoint).Inch(e.m_endPoint);
        }
        EXPECT_EQ(StoreRecord(e, level), want.b) << "level " << level;
    }
}

TEST(Ellipse, RecordRoundTripsAtEveryLevel)
{
    ShapeServicesScope scope;
    // Level 85 is left out because its record has no arc points to compare.
    for (int level : {71, 72, 80, 90, 100, 101, 102, 103, 104, 105, 106, 107}) {
        EEllipse e(-5000, 1000, 25000, 9000);
        e.SetArcPoints(25000, 5000, 10000, 9000);
        // Direction 0 and four passes differ from the defaults, which are both 1, so a level that
        // does not store them shows the default after loading: the direction below 90, the passes
        // below 104.
        e.m_direction = 0;
        e.m_engraveDepth = 0.5;
        e.m_engravePasses = 4;
        const auto bytes = StoreRecord(e, level);
        EEllipse back;
        EXPECT_EQ(LoadRecord(back, bytes, level), 0u) << level;
        CRect b;
        back.GetBounds(&b, 0);
        EXPECT_EQ(b, ElemRect(-5000, 1000, 25000, 9000)) << level;
        EXPECT_EQ(back.m_startPoint, CPoint(25000, 5000)) << level;
        EXPECT_EQ(back.m_endPoint, CPoint(10000, 9000)) << level;
        EXPECT_EQ(back.m_direction, level >= 90 ? 0 : 1) << level;
        EXPECT_EQ(back.m_engravePasses, level >= 104 ? 4 : 1) << level;
        EXPECT_EQ(back.m_closed, 1);
    }
}

TEST(Ellipse, OldRecordsReadTheirPointsByVersion)
{
    // A schema-0 record: the version comes from the base part.
    EEllipse e(0, 0, 10000, 10000);
    e.SetArcPoints(10000, 5000, 5000, 10000);
    // The bounds stand in inches, so 1.0 is the 10000 units of the box. Pen and brush are raw
    // LOGPEN and LOGBRUSH structures, which ties these bytes to the platform's structure sizes.
    Bytes version5;
    version5.Put(5).Put(0.0).Put(0.0).Put(1.0).Put(1.0);  // version 5, bounds
    version5.Put(BYTE{1});                                // closed
    LOGPEN pen{};
    LOGBRUSH brush{};
    version5.Raw(&pen, sizeof pen).Raw(&brush, sizeof brush).Put(0);  // pen, brush, no fill
    version5.Inch(CPoint(10000, 5000));
    EEllipse back;
    // This flag is global; clearing it before and after gives the load a known start and leaves
    // nothing behind for later tests.
    g_oldFileFlag = false;
    EXPECT_EQ(LoadRecord(back, version5.b, 0), 0u);
    g_oldFileFlag = false;
    EXPECT_EQ(back.m_startPoint, CPoint(10000, 5000));
    EXPECT_EQ(back.m_endPoint, CPoint(0, 0)) << "a version-5 element has no end point";
}

TEST(Ellipse, AttributeBlockCarriesThePointsFromLevel90)
{
    EEllipse e(0, 0, 2000, 1000);
    e.SetArcPoints(2000, 500, 1000, 1000);
    // The qualified call runs the EShape part alone and bypasses the ellipse's override. The
    // global level selects the layout, so it is 80 for this one write and goes back to 107 at
    // once.
    const std::vector<BYTE> shape80 = [&] {
        g_formatLevel = 80;
        CMemFile f;
        e.EShape::WriteAttributeBlock(&f, 0);
        g_formatLevel = 107;
        return f.Data();
    }();
    Bytes want80;
    // Below level 90 the ellipse still writes its DEB and FIN frame, with no points in it.
    want80.Append(shape80).Text("DEB").Put(80).Put(0).Text("FIN");
    EXPECT_EQ(WriteBlocks(e, 80), want80.b);

    const auto bytes = WriteBlocks(e, 107);
    EEllipse back(0, 0, 10, 10);
    ReadBlocks(back, bytes);
    EXPECT_EQ(back.m_startPoint, CPoint(2000, 500));
    EXPECT_EQ(back.m_endPoint, CPoint(1000, 1000));
    // 16 bytes of points between the level's length field and the end mark.
    const std::vector<BYTE> tail(bytes.end() - 3 - 16 - 8 - 3, bytes.end());
    // The tail is 3 bytes of DEB, two ints, four ints of points and 3 bytes of FIN, 30 in all. The
    // length field is 0 although points follow, and the points are plain units here, not inches as
    // in the archive record.
    Bytes want;
    want.Text("DEB").Put(107).Put(0).Put(2000).Put(500).Put(1000).Put(1000).Text("FIN");
    EXPECT_EQ(tail, want.b);
}

TEST(Ellipse, CloneCopiesWhatCopyFromTakesBack)
{
    EEllipse e(0, 0, 2000, 1000);
    e.SetArcPoints(2000, 500, 1000, 1000);
    e.m_direction = 0;
    e.m_pen.lopnColor = RGB(1, 2, 3);
    e.m_engraveDepth = 0.2;
    e.m_locked = 1;
    e.m_dragAnchor = CPoint(5, 5);
    // The caller owns the clone. It takes the lock along but not the drag anchor, which has
    // meaning only during a drag.
    std::unique_ptr<EEllipse> c(static_cast<EEllipse*>(e.Clone()));
    EXPECT_EQ(c->m_startPoint, e.m_startPoint);
    EXPECT_EQ(c->m_direction, 0);
    EXPECT_EQ(c->GetPenColor(), RGB(1, 2, 3));
    EXPECT_EQ(c->m_locked, 1);
    EXPECT_EQ(c->m_dragAnchor, CPoint(0, 0));
    EEllipse target(0, 0, 10, 10);
    // CopyFrom takes over the figure but leaves the target's lock alone, although the source is
    // locked.
    target.CopyFrom(c.get());
    EXPECT_EQ(target.m_endPoint, CPoint(1000, 1000));
    EXPECT_EQ(target.m_locked, 0);
    ECircle circle(0, 0, 100, 100);
    target.CopyFrom(&circle);
    EXPECT_EQ(target.m_endPoint, CPoint(1000, 1000)) << "a circle is not taken in";
}

TEST(Ellipse, ConversionIsAClosedPolylineFromAngleZero)
{
    EEllipse e(0, 0, 20000, 10000);
    // An outline of this size flattens to more than 600 nodes: one move, then lines, so a single
    // contour without curves.
    std::unique_ptr<EPath> p(e.CloneTransformed(0, 100));
    ASSERT_GT(p->m_kinds.size(), 600u);
    EXPECT_EQ(p->m_kinds.front(), kNodeMove);
    for (std::size_t i = 1; i < p->m_kinds.size(); ++i) ASSERT_EQ(p->m_kinds[i], kNodeLine);
    // Each point is truncated after the centre is added: the first lies a
    // hair below the axis, the end point exactly on it.
    EXPECT_EQ(p->m_points.front().x, 20000);
    EXPECT_NEAR(p->m_points.front().y, 5000, 1);
    EXPECT_EQ(p->m_points.back(), CPoint(20000, 5000));
    EXPECT_EQ(p->m_closed, 1);
    // A width of 4 is too small to flatten; four corners and the repeated first one make the 5
    // points.
    EEllipse tiny(0, 0, 4, 100);
    std::unique_ptr<EPath> t(tiny.CloneTransformed(0, 100));
    EXPECT_EQ(t->m_points.size(), 5u) << "an ellipse under 5 units is its box";
}

// Holes of a millimetre and less (a few hundred units across): the steps of
// the flattening are shorter than what the path's clean-up keeps, yet the
// path goes round the whole outline, closed, every point on it.
TEST(Ellipse, ConversionOfASmallOutlineGoesRoundIt)
{
    const struct Case {
        int width, height;
        bool circle;
    } cases[] = {
        {400, 400, false}, {200, 200, false}, {60, 40, false}, {400, 160, false},
        {400, 400, true},  {200, 200, true},  {40, 40, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) + (c.circle ? " circle" : " ellipse"));
        std::unique_ptr<SElem> shape;
        if (c.circle)
            shape = std::make_unique<ECircle>(1000, 1000, 1000 + c.width, 1000 + c.height);
        else
            shape = std::make_unique<EEllipse>(1000, 1000, 1000 + c.width, 1000 + c.height);
        std::unique_ptr<EPath> p(shape->CloneTransformed(0, 100));
        ASSERT_GE(p->m_points.size(), 8u);
        EXPECT_FALSE(p->m_erased);
        EXPECT_EQ(p->m_closed, 1);
        EXPECT_EQ(p->m_points.front(), p->m_points.back());
        CRect b;
        p->GetBounds(&b, 0);
        // Path points are whole units, so either side may be off by one, which gives the tolerance
        // of 2.
        EXPECT_NEAR(ElemRight(b) - ElemLeft(b), c.width, 2);
        EXPECT_NEAR(ElemTop(b) - ElemBottom(b), c.height, 2);
        const double cx = 1000 + c.width / 2.0, cy = 1000 + c.height / 2.0;
        for (const CPoint& q : p->m_points) {
            // r is 1 on the outline. Multiplied by the smaller radius it becomes a deviation in
            // units: for 60 x 40 the limit of 2.0 lets r run from 0.9 to 1.1, for 400 x 160 from
            // 0.975 to 1.025.
            const double r = std::hypot((q.x - cx) / (c.width / 2.0), (q.y - cy) / (c.height / 2.0));
            EXPECT_NEAR(r * std::min(c.width, c.height) / 2.0, std::min(c.width, c.height) / 2.0, 2.0);
        }
    }
}

TEST(Ellipse, EraserKeepsTheRemainderOfAPie)
{
    EEllipse e(0, 0, 2000, 1000);
    e.SetArcPoints(2000, 500, 1000, 1000);
    std::list<SElem*> out;
    // A result of 1 without pieces means that nothing remains, 0 without pieces that the element
    // stands as it was; a caller has to keep the two apart. The cases share one ellipse, so
    // CutByRect must leave it unchanged.
    const struct {
        CRect rect;
        int result;
        size_t pieces;
    } cases[] = {
        {ElemRect(5000, 5000, 6000, 6000), 0, 0},  // misses
        {ElemRect(1900, 400, 2100, 600), 1, 1},    // the start point only
        {ElemRect(900, 900, 1100, 1100), 1, 1},    // the end point only
        {ElemRect(0, 0, 2100, 1100), 1, 0},        // both: the element goes
        {ElemRect(100, 100, 200, 200), 0, 0},      // meets it, no point inside
    };
    for (const auto& c : cases) {
        EXPECT_EQ(e.CutByRect(&out, c.rect.left, c.rect.top, c.rect.right, c.rect.bottom), c.result);
        ASSERT_EQ(out.size(), c.pieces);
        if (!out.empty()) {
            // Losing one arc point turns the pie into a whole ellipse, its two points coinciding.
            EXPECT_TRUE(static_cast<EEllipse*>(out.front())->IsWhole());
        }
        // The pieces belong to the caller, and the next case counts from an empty list.
        for (SElem* x : out) delete x;
        out.clear();
    }
}

TEST(Ellipse, ArcHandlesUseTheHandleSize)
{
    TestView view;
    EEllipse e(0, 0, 2000, 1000);
    HandleSize = 3;
    const CPoint s = view.DocToDev(2000, 500);
    // Both handles of a whole ellipse lie on one spot, and the start handle, 1, is reported. At
    // size 3 the hit area reaches two pixels to the left but one to the right, like a rectangle
    // whose right and bottom edges do not count.
    EXPECT_EQ(e.HitArcHandle(&view, s.x + 1, s.y), 1);
    EXPECT_EQ(e.HitArcHandle(&view, s.x + 2, s.y), 0);
    EXPECT_EQ(e.HitArcHandle(&view, s.x - 2, s.y - 2), 1);
}

TEST(Ellipse, EndingAHandleDragWithin100UnitsMakesItWholeAgain)
{
    TestView view;
    // The start handle is dropped where it is; the end point lies 99 or 100
    // units away.
    for (const auto& [dy, whole] : std::vector<std::pair<int, bool>>{{99, true}, {100, false}}) {
        EEllipse e(-10000, -10000, 10000, 10000);
        e.m_endPoint = CPoint(10000, dy);
        // The limit is strict: 99 units join the points, 100 leave them apart. Joining moves the
        // dragged start onto the end point, so the end stays where it was.
        e.EndDrag(&view, view.DocToDev(10000, 0), 1);
        EXPECT_EQ(e.m_endPoint, CPoint(10000, dy));
        EXPECT_EQ(e.IsWhole(), whole) << dy;
        EXPECT_EQ(e.m_startPoint, whole ? CPoint(10000, dy) : CPoint(10000, 0));
    }
    ASSERT_FALSE(view.invalidated.empty()) << "the ellipse is repainted";
}

TEST(Ellipse, ResizeFromTheCentreChangesNothing)
{
    TestView view;
    EEllipse e(0, 0, 2000, 1000);
    // The factor is the target's distance from the centre divided by the anchor's. An anchor on
    // the centre makes the divisor zero, and the resize must then leave the ellipse alone.
    e.m_dragAnchor = CPoint(1000, 500);
    const CPoint far = view.DocToDev(5000, 500);
    e.ResizeToPoint(&view, far.x, far.y);
    CRect b;
    e.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(0, 0, 2000, 1000));
    // From the outline, twice as far doubles the size about the centre.
    e.m_dragAnchor = CPoint(2000, 500);
    const CPoint twice = view.DocToDev(3000, 500);
    // The anchor is 1000 units from the centre and the target 2000, so the factor is 2: the radii
    // 1000 and 500 become 2000 and 1000 about (1000, 500).
    e.ResizeToPoint(&view, twice.x, twice.y);
    e.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(-1000, -500, 3000, 1500));
    EXPECT_EQ(e.m_startPoint, CPoint(3000, 500));
}

TEST(Ellipse, NodeDragPreviewLeavesTheElementAsItWas)
{
    TestView view;
    EEllipse e(0, 0, 2000, 1000);
    // The drag starts on the outline and goes twice as far from the centre.
    const CPoint start = view.DocToDev(2000, 500), p = view.DocToDev(3000, 500);
    // The first call records its position as the anchor; the second keeps that anchor and previews
    // the doubled size.
    e.DrawNodeDrag(&view, nullptr, 0, 0, start.x, start.y);
    e.DrawNodeDrag(&view, nullptr, 0, 0, p.x, p.y);
    CRect b;
    e.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(0, 0, 2000, 1000));
    EXPECT_EQ(e.m_dragAnchor, CPoint(2000, 500));
    // DropNode makes the change permanent, measured from the anchor of the preview, and then
    // clears the anchor so that it does not carry over into the next drag.
    e.DropNode(&view, p.x, p.y, 0, 0);
    e.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(-1000, -500, 3000, 1500));
    EXPECT_EQ(e.m_dragAnchor, CPoint(0, 0));
}

TEST(Ellipse, DistortionResetGivesBackBoundsAndCommitAddsAPath)
{
    ShapeServicesScope scope;
    auto* e = new EEllipse(0, 0, 2000, 1000);
    e->SetArcPoints(2000, 500, 1000, 1000);
    scope.document.elements.push_back(e);
    e->BeginDistortion(0, 0, 0);
    EXPECT_TRUE(e->m_bounds.IsRectNull()) << "neither drawn nor hit during the edit";
    ASSERT_EQ(e->m_distortionSources.size(), 1u);
    EXPECT_TRUE(e->m_distortionSources.front()->IsPath());
    CRect b;
    // The edit has emptied the bounds, so the original box and arc points must have been kept
    // aside for this call to bring back.
    e->ResetDistortion();
    e->GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(0, 0, 2000, 1000));
    EXPECT_EQ(e->m_endPoint, CPoint(1000, 1000));
    e->BeginDistortion(1, 0, 0);
    // Committing the source appends its path to the document and marks the ellipse erased without
    // taking it out, hence two elements in the list.
    e->RestoreDistortionSource(0);
    EXPECT_EQ(e->m_erased, 1);
    ASSERT_EQ(scope.document.elements.size(), 2u);
    EXPECT_TRUE(scope.document.elements.back()->IsPath());
}

TEST(Ellipse, EngraverPassesDeepenAndTheOwnDepthStays)
{
    ShapeServicesScope scope;
    EEllipse e(0, 0, 2000, 1000);
    e.m_pen.lopnColor = RGB(255, 0, 0);
    e.m_engraveDepth = 0.6;
    e.m_engravePasses = 2;
    struct Case {
        ElemCutLayer layer;
        std::vector<std::string> calls;
    };
    ElemCutLayer plain;
    plain.color = RGB(255, 0, 0);
    ElemCutLayer other = plain;
    other.color = RGB(0, 0, 255);
    // The default colour lets the red pen through; override3 and its two copies keep it as well.
    ElemCutLayer every;
    ElemCutLayer override3;
    override3.engraver = true;
    override3.overrideDepth = true;
    override3.passes = 3;
    override3.depth = 0.3;
    ElemCutLayer own = override3;
    own.overrideDepth = false;
    ElemCutLayer none = override3;
    none.passes = 0;
    // Pass k of n cuts at depth * k / n. override3 spreads the layer's 0.3 over 3 passes: 0.1,
    // 0.2, 0.3. own returns to the element's 0.6 and 2 passes: 0.3, 0.6. With engraver unset there
    // is one cut at 0.6, although the element asks for two.
    const Case cases[] = {
        {plain, {"ellipse 2000,500 2000,500 depth 0.600"}},
        {other, {}},
        {every, {"ellipse 2000,500 2000,500 depth 0.600"}},
        {override3,
         {"ellipse 2000,500 2000,500 depth 0.100", "ellipse 2000,500 2000,500 depth 0.200",
          "ellipse 2000,500 2000,500 depth 0.300"}},
        {own, {"ellipse 2000,500 2000,500 depth 0.300", "ellipse 2000,500 2000,500 depth 0.600"}},
        {none, {}},
    };
    for (const auto& c : cases) {
        scope.cut.calls.clear();
        scope.cut.layer = c.layer;
        e.SendToCutter(nullptr, 0, 0, nullptr);
        EXPECT_EQ(scope.cut.calls, c.calls);
        // The stepped depths must not stay behind in the element, or the next case would start
        // from a wrong depth.
        EXPECT_DOUBLE_EQ(e.m_engraveDepth, 0.6) << "the element keeps its own depth";
        EXPECT_EQ(e.m_engravePasses, 2);
    }
}

TEST(Ellipse, InformationLineShowsCentreAndRadii)
{
    TestView view;
    EEllipse e(0, 0, 20000, 10000);
    std::vector<CString> lines;
    DisplayDecimals = 3;
    e.Describe(&view, &lines);
    ASSERT_FALSE(lines.empty());
    // At 10000 units to one displayed unit, the centre (10000, 5000) reads 1.000 and 0.500, and so
    // do the two radii. The blank before each closing bracket is part of the text.
    const CString& line = lines.front();
    EXPECT_NE(line.Find("(1.000 ,0.500 ), "), -1) << line.GetString();
    EXPECT_NE(line.Find(" (1.000 ), "), -1) << line.GetString();
    EXPECT_NE(line.Find(" (0.500 )"), -1) << line.GetString();
}

}  // namespace
