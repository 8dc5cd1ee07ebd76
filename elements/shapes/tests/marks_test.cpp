// Registration marks and drill points: figures, matrix moves, the corner
// linkage, records, cut output.
#include <gtest/gtest.h>

#include <list>
#include <memory>

#include "elements/shapes/drill_point.h"
#include "elements/shapes/registre.h"
#include "elements/shapes/tests/shape_fakes.h"
#include "path/path.h"

namespace {

// ---------------------------------------------------------------------------
// Drill points

TEST(DrillPoint, SetPlacesTheSquareAndResizeRecentres)
{
    CPointDrille d;
    // The third argument is the engraving depth and has no part in the size: the square reaches
    // 500 units each way from the point.
    d.Set(10000, 20000, 0.5);
    CRect b;
    d.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(9500, 19500, 10500, 20500));
    // A resize takes the box as given, even when it is not square, and moves the point to its
    // centre.
    d.SetScaledBounds(0, 0, 3000, 1000, 1, 1, 1);
    d.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(0, 0, 3000, 1000));
    EXPECT_EQ(d.m_drillX, 1500);
    EXPECT_EQ(d.m_drillY, 500);
    // Half a turn about the origin negates both coordinates, and rounding to whole units may cost
    // one. The box is then compared with the point actually reached, so it has to match exactly.
    d.Rotate(0, 0, M_PI);
    EXPECT_NEAR(d.m_drillX, -1500, 1);
    EXPECT_NEAR(d.m_drillY, -500, 1);
    d.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(d.m_drillX - 500, d.m_drillY - 500, d.m_drillX + 500, d.m_drillY + 500))
        << "back to the square about the point";
}

TEST(DrillPoint, PassesGoDeeperAndErasedPointsStayQuiet)
{
    ShapeServicesScope scope;
    CPointDrille d;
    d.Set(100, 200, 3.0);
    d.m_engravePasses = 3;
    // Pass k of 3 goes to 3.0 * k / 3, while each call names the full pass count.
    d.SendToCutter(nullptr, 0, 0, nullptr);
    EXPECT_EQ(scope.cut.calls, (std::vector<std::string>{"drill 100,200 depth 1.000 passes 3",
                                                         "drill 100,200 depth 2.000 passes 3",
                                                         "drill 100,200 depth 3.000 passes 3"}));
    scope.cut.calls.clear();
    d.m_erased = 1;
    d.SendToCutter(nullptr, 0, 0, nullptr);
    // The erased flag is taken back so that the second silence comes from the zero passes alone.
    d.m_erased = 0;
    d.m_engravePasses = 0;
    d.SendToCutter(nullptr, 0, 0, nullptr);
    EXPECT_TRUE(scope.cut.calls.empty());
}

TEST(DrillPoint, RecordHoldsThePointFromLevel104AndOlderRecordsTakeTheCentre)
{
    CPointDrille d;
    d.Set(12000, -3000, 0.25);
    d.m_engravePasses = 2;
    EXPECT_TRUE(StoreRecord(d, 90).empty()) << "no record below level 100";
    Bytes want;
    // The fields follow the base part directly, with no shape part between; x and y are whole
    // units here, not inches.
    want.Append(BaseBytes(d, 105)).Put(12000).Put(-3000).Put(0.25).Put(2);
    EXPECT_EQ(StoreRecord(d, 105), want.b);
    // Records at 100 and 103 lack the point and the depth: the point is recovered as the centre of
    // the stored box, while the depth stays 0.
    for (int level : {100, 103, 104, 107}) {
        CPointDrille back;
        EXPECT_EQ(LoadRecord(back, StoreRecord(d, level), level), 0u);
        EXPECT_EQ(back.m_drillX, 12000) << level;
        EXPECT_EQ(back.m_drillY, -3000) << level;
        EXPECT_DOUBLE_EQ(back.m_engraveDepth, level >= 104 ? 0.25 : 0.0) << level;
    }
}

// ---------------------------------------------------------------------------
// Registration marks

TEST(Registre, DefaultFigureMovesThroughTheMatrixOnly)
{
    CRegistre m;
    CRect b;
    m.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(0, 0, 5000, 5000));
    const auto points = m.m_points;
    // The shift is target minus source, (7500, 17500). It goes into the matrix and the bounds
    // while the figure's points keep their values, so RecalcBounds has to reach the same box from
    // points and matrix.
    m.Move(2500, 2500, 10000, 20000);
    m.GetBounds(&b, 0);
    EXPECT_EQ(b, ElemRect(7500, 17500, 12500, 22500));
    EXPECT_EQ(m.m_points, points);
    m.RecalcBounds(1);
    m.GetBounds(&b, 0);
    EXPECT_EQ(ElemLeft(b), 7500);
    EXPECT_EQ(ElemTop(b), 22500);
}

TEST(Registre, BuildMarksTable)
{
    // These counts hold for a mark of the default kind; a mark of kind 3 has other figures, shape
    // 4 for instance only 3 points. Each point has its own node kind, so both lists must keep the
    // same length.
    const struct {
        int shape;
        size_t points;
    } cases[] = {{1, 12}, {2, 10}, {3, 12}, {4, 16}, {5, 18}, {6, 12}, {7, 5}, {9, 12}};
    for (const auto& c : cases) {
        CRegistre m;
        m.BuildMarks(c.shape, {}, {});
        EXPECT_EQ(m.m_points.size(), c.points) << c.shape;
        EXPECT_EQ(m.m_nodeKinds.size(), c.points) << c.shape;
        EXPECT_EQ(m.m_nodeKinds.front(), CRegistre::kMove) << c.shape;
    }
    CRegistre m;
    const auto before = m.m_points;
    m.BuildMarks(0, {}, {CRegistre::kMove, CRegistre::kLine, CRegistre::kLine});
    EXPECT_EQ(m.m_points, before) << "an empty list against three kinds changes nothing";
}

// Three linked marks, with the top-left one 50000 units above the origin and the bottom-right one
// 40000 to its right. At 10000 units an inch this agrees with the 5.0 and 4.0 inches entered in
// each mark; positions and distances have to be changed together.
struct CornerSet {
    FakeDocument doc;
    CRegistre* origin;
    CRegistre* topLeft;
    CRegistre* bottomRight;
    CornerSet()
    {
        auto make = [&](int shape, int position, int x, int y) {
            auto* m = new CRegistre(3);
            // The size goes in before SetShape, which lays out the arms.
            m->m_markSize = 8000;
            m->SetShape(shape);
            m->m_position = position;
            m->m_heightInches = 5.0;
            m->m_widthInches = 4.0;
            m->Translate(0, 0, x, y);
            doc.elements.push_back(m);
            return m;
        };
        origin = make(3, 1, 0, 0);
        topLeft = make(4, 2, 0, 50000);
        bottomRight = make(5, 3, 40000, 0);
        origin->m_originFlag = 1;
    }
};

TEST(Registre, CornerLinkageKeepsTheSetAlignedAndTracksTheDistances)
{
    ShapeServicesScope scope;
    // A neighbour takes over just the coordinate it shares with the moved mark. Moving the
    // top-left mark by (1000, 500) pulls the origin to x = 1000 and leaves the bottom-right mark
    // alone, so the width becomes (40000 - 1000) / 10000 = 3.9 and the height 50500 / 10000 =
    // 5.05.
    const struct {
        int moved;  // 1 origin, 2 top-left, 3 bottom-right
        int dx, dy;
        CPoint origin, topLeft, bottomRight;  // left, bottom of each after the move
        double width, height;
    } cases[] = {
        {1, 1000, 500, CPoint(1000, 500), CPoint(1000, 50000), CPoint(40000, 500), 3.9, 4.95},
        {2, 1000, 500, CPoint(1000, 0), CPoint(1000, 50500), CPoint(40000, 0), 3.9, 5.05},
        {3, 1000, 500, CPoint(0, 500), CPoint(0, 50000), CPoint(41000, 500), 4.1, 4.95},
    };
    for (const auto& c : cases) {
        CornerSet set;
        SetActiveElemDocument(&set.doc);
        CRegistre* moved = c.moved == 1 ? set.origin : c.moved == 2 ? set.topLeft : set.bottomRight;
        moved->Move(0, 0, c.dx, c.dy);
        auto corner = [](CRegistre* m) {
            CRect b;
            m->GetBounds(&b, 0);
            return CPoint(ElemLeft(b), ElemBottom(b));
        };
        EXPECT_EQ(corner(set.origin), c.origin) << c.moved;
        EXPECT_EQ(corner(set.topLeft), c.topLeft) << c.moved;
        EXPECT_EQ(corner(set.bottomRight), c.bottomRight) << c.moved;
        // Each mark holds its own copy of the distances, so one move has to update three of them.
        for (CRegistre* m : {set.origin, set.topLeft, set.bottomRight}) {
            EXPECT_NEAR(m->m_widthInches, c.width, 1e-9) << c.moved;
            EXPECT_NEAR(m->m_heightInches, c.height, 1e-9) << c.moved;
        }
        // The figure follows the bounds through the matrix.
        CRect before;
        set.origin->GetBounds(&before, 0);
        set.origin->RecalcBounds(1);
        CRect after;
        set.origin->GetBounds(&after, 0);
        EXPECT_EQ(before, after);
    }
    // Each set ends with its loop turn, so the active document goes back to the one in the scope.
    SetActiveElemDocument(&scope.document);
}

TEST(Registre, CornerMarksMoveAloneWhilePrintingAndNeverScale)
{
    ShapeServicesScope scope;
    CornerSet set;
    SetActiveElemDocument(&set.doc);
    // This global flag switches the linkage off: the origin moves to 1000 and the top-left mark
    // stays at 0.
    PrintingInProgress = true;
    set.origin->Move(0, 0, 1000, 1000);
    PrintingInProgress = false;
    CRect b;
    set.topLeft->GetBounds(&b, 0);
    EXPECT_EQ(ElemLeft(b), 0);
    set.origin->GetBounds(&b, 0);
    EXPECT_EQ(ElemLeft(b), 1000);
    const CRect before = b;
    set.origin->Scale(0, 0, 2.0, 1);
    set.origin->SetScaledBounds(0, 0, 100, 100, 0.1, 0.1, 0);
    set.origin->GetBounds(&b, 0);
    EXPECT_EQ(b, before);
}

TEST(Registre, SquareMarksAreNotCutAndCornerMarksCutTheirContours)
{
    ShapeServicesScope scope;
    CRegistre square(2);
    square.SetShape(2);
    square.SendToCutter(nullptr, 0, 0, nullptr);
    EXPECT_TRUE(scope.cut.calls.empty());
    // In the figure the arms run (0, 8000), (0, 0), (8000, 0); the cutter receives them through
    // the matrix, shifted by (100, 200). Each contour becomes a call of its own.
    CRegistre corner(3);
    corner.m_markSize = 8000;
    corner.SetShape(3);
    corner.Translate(0, 0, 100, 200);
    corner.SendToCutter(nullptr, 0, 0, nullptr);
    EXPECT_EQ(scope.cut.calls, (std::vector<std::string>{"path 0:(100,8200) 1:(100,200) 1:(8100,200)",
                                                         "path 0:(1200,1300) 1:(1600,1700)"}));
}

TEST(Registre, BuildPathsStylesTheContours)
{
    CRegistre m;
    m.m_markBrush.lbStyle = 0;
    m.m_markBrush.lbColor = RGB(1, 2, 3);
    std::list<SElem*> out;
    // Each contour becomes a path that the caller must delete. Style 1 is the hollow brush of
    // Windows, given to the square although the mark's own brush is solid, style 0.
    m.BuildPaths(&out, 1);
    ASSERT_EQ(out.size(), 2u);
    EXPECT_EQ(out.front()->GetBrushStyle(), 1) << "the square is hollow";
    EXPECT_EQ(out.back()->GetBrushColor(), RGB(1, 2, 3));
    EXPECT_EQ(static_cast<EPath*>(out.back())->m_kinds, (std::vector<int>{kNodeMove, kNodeBezier, kNodeBezier}));
    for (SElem* e : out) delete e;
}

TEST(Registre, RecordBlocksByLevelAndTheBaseTwiceAt107)
{
    CRegistre m(3);
    m.m_markSize = 8000;
    m.SetShape(4);
    m.m_anchorX = 7;
    m.m_anchorY = 8;
    m.m_heightInches = 1.5;
    m.m_widthInches = 2.5;
    EXPECT_TRUE(StoreRecord(m, 90).empty());
    auto block100 = [&] {
        Bytes b;
        // WORD counts precede the points and the one-byte node kinds. The brush goes out as
        // colour, hatch, style, which is not the member order of LOGBRUSH, so it cannot be written
        // as one structure. The nine doubles are the matrix, still the identity.
        b.Put(WORD{3});
        for (const CPoint& p : m.m_points) b.Put(static_cast<int>(p.x)).Put(static_cast<int>(p.y));
        b.Put(WORD{3}).Raw(m.m_nodeKinds.data(), 3);
        b.Put(static_cast<int>(m.m_markBrush.lbColor)).Put(static_cast<int>(m.m_markBrush.lbHatch));
        b.Put(static_cast<int>(m.m_markBrush.lbStyle));
        for (double v : {1.0, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.0, 1.0}) b.Put(v);
        return b.b;
    };
    Bytes want104;
    want104.Append(BaseBytes(m, 104)).Append(block100());
    EXPECT_EQ(StoreRecord(m, 104), want104.b);
    Bytes want107;
    // ShapeBytes contains the base part again, so a reader has to take it twice. The anchor, the
    // size as an int, the height, the width and the mark kind then come ahead of the block known
    // from level 104.
    want107.Append(BaseBytes(m, 107)).Append(ShapeBytes(m, 107)).Put(7).Put(8).Put(8000);
    want107.Put(1.5).Put(2.5).Put(3).Append(block100());
    EXPECT_EQ(StoreRecord(m, 107), want107.b);
}

TEST(Registre, ReopenedCornerMarksKnowTheirPlaceInTheSet)
{
    for (const auto& [shape, position] : std::vector<std::pair<int, int>>{{3, 1}, {4, 2}, {5, 3}}) {
        CRegistre m(3);
        m.m_markSize = 8000;
        m.SetShape(shape);
        m.m_position = position;
        m.m_originFlag = position == 1;
        // The kind comes from the record, but the position has no field there: loading works it
        // out from the figure, and only position 1 gets the origin flag.
        CRegistre back;
        EXPECT_EQ(LoadRecord(back, StoreRecord(m, 107), 107), 0u);
        EXPECT_EQ(back.m_markKind, 3);
        EXPECT_EQ(back.m_position, position) << shape;
        EXPECT_EQ(back.m_originFlag, position == 1 ? 1 : 0) << shape;
        EXPECT_DOUBLE_EQ(back.m_markSize, 8000.0);
    }
}

TEST(Registre, AttributeBlockRoundTripsTheFigureMatrixAndBrush)
{
    CRegistre m;
    m.Move(0, 0, 300, 400);
    m.m_markBrush.lbColor = RGB(9, 8, 7);
    const auto bytes = WriteBlocks(m, 107);
    CRegistre back;
    // A default mark already has the same figure; without emptying the points the comparison would
    // pass even if nothing were read.
    back.m_points.clear();
    ReadBlocks(back, bytes);
    EXPECT_EQ(back.m_points, m.m_points);
    EXPECT_EQ(back.m_nodeKinds, m.m_nodeKinds);
    EXPECT_DOUBLE_EQ(back.m_matrix.m02, 300.0);
    EXPECT_EQ(back.m_markBrush.lbColor, RGB(9, 8, 7));
    EXPECT_TRUE(WriteBlocks(m, 90).empty()) << "no block below level 100";
}

}  // namespace
