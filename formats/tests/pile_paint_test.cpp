// The current path, painting, stroking, gsave and grestore, and the groups
// of the Illustrator dialect, seen through the elements of a document.

#include <gtest/gtest.h>

#include "formats/postscript/pile.h"
#include "formats/postscript/ps_group.h"
#include "formats/tests/ps_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace pile_paint_test {

namespace {

struct PaintTest : ::testing::Test {
    SDoc doc;
    CPile pile;
    void SetUp() override { pile.Document = &doc; }
    EPath* Path(int i)
    {
        auto it = doc.m_elements.begin();
        std::advance(it, i);
        return dynamic_cast<EPath*>(*it);
    }
    std::vector<CPoint> Points(int i) { return Path(i)->m_points; }
};

}  // namespace

TEST_F(PaintTest, OneFilledPathInPointsBecomesDocumentUnitsMovedRight)
{
    pile.OffsetX = 5000;
    RunTokens(pile, Dialect::illustrator, "0 0 m 72 0 l 72 72 l F");
    ASSERT_EQ(doc.m_elements.size(), 1u);
    EPath* p = Path(0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->m_kinds, (std::vector<int>{0, 1, 1, 1}));
    EXPECT_EQ(Points(0), (std::vector<CPoint>{{5000, 0}, {15000, 0}, {15000, 10000}, {5000, 0}}));
    EXPECT_EQ(p->m_closed, 1);
    EXPECT_TRUE(p->IsSelected());
    EXPECT_EQ(p->GetBrushStyle(), 0);
    EXPECT_EQ(p->GetBrushColor(), pile.FillColor);
    EXPECT_EQ(doc.m_undoStep, 0);  // no undo step of its own
}

TEST_F(PaintTest, CoordinatesAreTruncatedNotRounded)
{
    RunTokens(pile, Dialect::flash, "100 100 M 50 0 l 0 50 l -50 0 l F");
    ASSERT_EQ(doc.m_elements.size(), 1u);
    EXPECT_EQ(Points(0),
              (std::vector<CPoint>{{13888, 13888}, {20833, 13888}, {20833, 20833}, {13888, 20833}, {13888, 13888}}));
    EXPECT_EQ(Path(0)->m_closed, 1);

    SDoc small;
    CPile p;
    p.Document = &small;
    RunTokens(p, Dialect::illustrator, "-1 -1 m 1 -1 l 1 1 l F 0 0 m 0.05 0.05 l F");
    ASSERT_EQ(small.m_elements.size(), 1u);  // the second is below 10 units both ways
    auto* e = dynamic_cast<EPath*>(small.m_elements.front());
    EXPECT_EQ(e->m_points[0], CPoint(-138, -138));
    EXPECT_EQ(e->m_points[1], CPoint(138, -138));
}

TEST_F(PaintTest, SeveralSubpathsMakeOneCompoundGroup)
{
    ScopedGroupMaker groups;
    pile.OffsetX = 1000;
    pile.FillColor = RGB(10, 20, 30);
    RunTokens(pile, Dialect::illustrator, "0 0 m 72 0 l 72 72 l 36 36 m 40 36 l 40 40 l F");
    ASSERT_EQ(doc.m_elements.size(), 1u);
    auto* g = dynamic_cast<PsTestGroup*>(doc.m_elements.front());
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->m_kind, 1);
    ASSERT_EQ(g->m_children.size(), 2u);
    for (SElem* c : g->m_children) {
        EXPECT_EQ(c->GetBrushColor(), RGB(10, 20, 30));
        EXPECT_FALSE(c->IsSelected());
    }
    // The group moves right like a single path does.
    EXPECT_EQ(static_cast<EPath*>(g->m_children[0])->m_points[0], CPoint(1000, 0));
    EXPECT_EQ(static_cast<EPath*>(g->m_children[1])->m_points[0], CPoint(6000, 5000));
}

TEST_F(PaintTest, WithoutAGroupMakerACompoundFillKeepsItsHolesInOnePath)
{
    RunTokens(pile, Dialect::illustrator, "0 0 m 72 0 l 72 72 l 0 72 l 18 18 m 18 54 l 54 54 l 54 18 l F");
    ASSERT_EQ(doc.m_elements.size(), 1u);
    EPath* p = Path(0);
    EXPECT_EQ(std::count(p->m_kinds.begin(), p->m_kinds.end(), 0), 2);  // two contours
    EXPECT_EQ(p->m_points.size(), 10u);
}

TEST_F(PaintTest, MovesAndClosepath)
{
    RunTokens(pile, Dialect::illustrator, "0 0 m 10 0 l 5 5 m 7 7 m");
    ASSERT_EQ(pile.Subpaths.m_paths.size(), 2u);
    EXPECT_EQ(pile.Subpaths.m_paths[0].NodeCount(), 2);
    EXPECT_EQ(pile.Subpaths.m_paths[1].NodeCount(), 1);  // skipped at conversion
    pile.OpNewPath();

    RunTokens(pile, Dialect::illustrator, "0 0 m 10 20 30 40 y");
    EXPECT_EQ(pile.CurrentSubpath.m_values, (std::vector<double>{0, 0, 10, 20, 30, 40, 30, 40}));
    pile.OpNewPath();
    RunTokens(pile, Dialect::illustrator, "0 0 m 10 20 30 40 v");
    EXPECT_EQ(pile.CurrentSubpath.m_values, (std::vector<double>{0, 0, 0, 0, 10, 20, 30, 40}));
    pile.OpNewPath();
    RunTokens(pile, Dialect::illustrator, "0 0 m 10 0 l 0 0 l cp");
    EXPECT_EQ(pile.CurrentSubpath.NodeCount(), 3);
    EXPECT_EQ(pile.CurrentSubpath.m_isClosed, 1);

    // Too few operands: reported, the path and the stack as they were.
    CPile q;
    RunTokens(q, Dialect::illustrator, "0 0 m 5 l 1 2 3 c");
    EXPECT_EQ(q.CurrentSubpath.NodeCount(), 1);
    EXPECT_EQ(StackText(q), "5 | 1 | 2 | 3");
}

TEST_F(PaintTest, FillAndStrokeAndItsPenWidth)
{
    pile.OffsetX = 300;
    pile.StrokeColor = RGB(1, 2, 3);
    RunTokens(pile, Dialect::illustrator, "2 w 0 0 m 72 0 l 72 72 l b");
    ASSERT_EQ(doc.m_elements.size(), 1u);
    EPath* p = Path(0);
    EXPECT_EQ(p->GetPenWidth(), 277);
    EXPECT_EQ(p->GetPenStyle(), 0);
    EXPECT_EQ(p->GetPenColor(), RGB(1, 2, 3));
    EXPECT_EQ(p->GetBrushStyle(), 0);
    EXPECT_EQ(p->m_points[0], CPoint(300, 0));  // moved like every other element

    // A fill-and-stroke without a path keeps it current.
    CPile q;
    q.Document = &doc;
    RunTokens(q, Dialect::illustrator, "5 5 m");
    EXPECT_FALSE(q.OpFillStroke());
    EXPECT_EQ(q.CurrentSubpath.NodeCount(), 1);
}

TEST_F(PaintTest, StrokesAndTheRestyleOfTheLastElement)
{
    pile.OffsetX = 100;
    pile.StrokeColor = RGB(200, 0, 0);
    RunTokens(pile, Dialect::illustrator, "1 w 0 0 m 72 0 l 0 10 m 72 10 l S");
    ASSERT_EQ(doc.m_elements.size(), 2u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Path(i)->m_points[0].x, 100);
        EXPECT_EQ(Path(i)->GetBrushStyle(), 1);
        EXPECT_EQ(Path(i)->GetPenColor(), RGB(200, 0, 0));
        EXPECT_EQ(Path(i)->GetPenWidth(), 138);
    }

    // "S" right after a fill outlines the element the fill made.
    RunTokens(pile, Dialect::illustrator, "2 w 0 0 m 72 0 l 72 72 l f S");
    ASSERT_EQ(doc.m_elements.size(), 3u);
    EXPECT_EQ(Path(2)->GetPenStyle(), 0);
    EXPECT_EQ(Path(2)->GetPenWidth(), 277);
    EXPECT_EQ(Path(2)->GetBrushStyle(), 0);

    // It never restyles an element the drawing already had.
    SDoc drawing;
    auto* mine = new EPath(CPoint(0, 0), CPoint(5000, 5000));
    mine->SetPenStyle(5, 0);
    drawing.AddElement(mine, false);
    CPile q;
    q.Document = &drawing;
    RunTokens(q, Dialect::illustrator, "3 w S");
    EXPECT_EQ(mine->GetPenStyle(), 5);
    EXPECT_EQ(drawing.m_elements.size(), 1u);

    // A width of 0 keeps the pen width of the subpath record.
    CPile z;
    SDoc zd;
    z.Document = &zd;
    z.LineWidth = 0;
    z.CurrentSubpath.m_penStyle = 0;
    z.CurrentSubpath.m_lineWidth = 1;
    RunTokens(z, Dialect::illustrator, "0 0 m 72 0 l S");
    ASSERT_EQ(zd.m_elements.size(), 1u);
    EXPECT_EQ(zd.m_elements.front()->GetPenWidth(), 138);
}

TEST_F(PaintTest, GsaveAndGrestore)
{
    pile.FillColor = RGB(1, 1, 1);
    pile.OpGSave();
    pile.FillColor = RGB(9, 9, 9);
    pile.LineCap = 256;
    pile.Ctm = CPile::MakeScaling(3, 3);
    pile.OpGRestore();
    EXPECT_EQ(pile.FillColor, RGB(1, 1, 1));
    EXPECT_EQ(pile.LineCap, 256);  // not restored
    EXPECT_EQ(pile.Ctm, PsMatrix{});

    // Before any gsave, grestore puts back the starting values.
    CPile q;
    q.StrokeColor = RGB(5, 5, 5);
    q.LineWidth = 9;
    q.OpGRestore();
    EXPECT_EQ(q.StrokeColor, RGB(255, 255, 255));
    EXPECT_EQ(q.LineWidth, 1.0);

    // A gsave keeps the path it had; grestore brings it back.
    RunTokens(pile, Dialect::corel, "0 0 m 72 0 l 72 72 l @gs n @gr");
    ASSERT_EQ(pile.Subpaths.m_paths.size(), 1u);
    EXPECT_EQ(pile.Subpaths.m_paths[0].NodeCount(), 3);
}

TEST_F(PaintTest, GrestoreHandsTheOpenGroupOverWithoutAnUndoStep)
{
    ScopedGroupMaker groups;
    pile.OffsetX = 50;
    RunTokens(pile, Dialect::corel, "0 0 m 72 0 l 72 72 l wclip n 0 0 m 36 0 l 36 36 l 0 0 0 1 k F");
    EXPECT_TRUE(doc.m_elements.empty());  // the fill went into the clip group
    pile.OpGRestore();
    EXPECT_EQ(doc.m_undoStep, 0);
    ASSERT_EQ(doc.m_elements.size(), 1u);
    auto* g = dynamic_cast<PsTestGroup*>(doc.m_elements.front());
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->m_children.size(), 2u);
    auto* clip = static_cast<EPath*>(g->m_children[0]);
    EXPECT_EQ(clip->m_content, 1);
    EXPECT_EQ(clip->GetPenStyle(), 5);
    EXPECT_EQ(clip->GetBrushStyle(), 1);
    EXPECT_EQ(clip->m_points[0], CPoint(50, 0));
    // After grestore a fill goes to the document.
    RunTokens(pile, Dialect::corel, "0 0 m 72 0 l 72 72 l F");
    EXPECT_EQ(doc.m_elements.size(), 2u);
}

TEST_F(PaintTest, CompoundModeFillWithoutSubpathsRestylesTheGroup)
{
    pile.GroupKind = 1;  // the clip group is compound
    RunTokens(pile, Dialect::corel, "0 0 m 72 0 l 72 72 l wclip");
    ASSERT_NE(pile.CurrentGroup, nullptr);
    ASSERT_EQ(pile.CurrentGroup->Count(), 1);
    EXPECT_TRUE(pile.CompoundPathMode);
    pile.FillColor = RGB(7, 8, 9);
    pile.OpNewPath();
    pile.OpFill(1);  // no subpath: the group alone is restyled
    EXPECT_EQ(pile.CurrentGroup->Count(), 1);
    pile.CurrentGroup->ForEachLeaf([](SElem* e) {
        EXPECT_EQ(e->GetPenStyle(), 5);
        EXPECT_EQ(e->GetBrushStyle(), 0);
        EXPECT_EQ(e->GetBrushColor(), RGB(7, 8, 9));
    });
}

TEST_F(PaintTest, IllustratorGroups)
{
    ScopedGroupMaker groups;
    // A plain "u" with no group open is not handled: the paths come one by one.
    RunTokens(pile, Dialect::illustrator, "u 0 0 m 72 0 l 72 72 l f 0 0 m 36 0 l 36 36 l f U");
    EXPECT_EQ(DumpDocument(doc).find("group"), std::string::npos);
    EXPECT_EQ(doc.m_elements.size(), 2u);

    SDoc second;
    CPile p;
    p.Document = &second;
    RunTokens(p, Dialect::illustrator, "*u 0 0 m 72 0 l 72 72 l f 0 0 m 36 0 l 36 36 l f *U");
    ASSERT_EQ(second.m_elements.size(), 1u);
    auto* root = dynamic_cast<PsTestGroup*>(second.m_elements.front());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->m_kind, 0);
    ASSERT_EQ(root->m_children.size(), 1u);
    auto* compound = dynamic_cast<PsTestGroup*>(root->m_children[0]);
    ASSERT_NE(compound, nullptr);
    EXPECT_EQ(compound->m_kind, 2);  // the fill mode
    EXPECT_EQ(compound->m_children.size(), 2u);
    EXPECT_EQ(p.GroupLevel, 0);
    EXPECT_EQ(p.GroupRoot, nullptr);

    // Nested: "*u" opens the root, "u" inside opens a child group.
    SDoc third;
    CPile q;
    q.Document = &third;
    RunTokens(q, Dialect::illustrator,
              "*u 0 0 m 72 0 l 72 72 l f u 0 0 m 10 0 l 10 10 l f U 1 XR 0 0 m 36 0 l 36 36 l f *U");
    EXPECT_EQ(DumpDocument(third).find("group kind=0 n=1"), 0u);
}

TEST_F(PaintTest, IllustratorTokensAndStack)
{
    // A dictionary between "<<" and ">>" leaves the stack as it was.
    RunTokens(pile, Dialect::illustrator, "1 2 << /a 1 /b 2 >>");
    EXPECT_EQ(StackText(pile), "1 | 2");
    // A name of 45 characters is pushed, one of 46 is not handled.
    const std::string n45 = "/" + std::string(44, 'n'), n46 = "/" + std::string(45, 'n');
    EXPECT_TRUE(pile.ExecIllustrator(n45));
    EXPECT_FALSE(pile.ExecIllustrator(n46));
    EXPECT_EQ(pile.Top(), std::string(44, 'n'));
    // "Bg" with fourteen operands reports and leaves them.
    CPile b;
    RunTokens(b, Dialect::illustrator, "1 2 3 4 5 6 7 8 9 10 11 12 13 14");
    EXPECT_FALSE(b.ExecIllustrator("Bg"));
    EXPECT_EQ(b.Depth(), 14);
    // "x" drops the name and the tint.
    CPile x;
    RunTokens(x, Dialect::illustrator, "1 0 0 0 (Name) 0.5 x");
    EXPECT_EQ(x.FillColor, RGB(0, 255, 255));
    EXPECT_EQ(x.Depth(), 0);
    // "scale" runs once per token.
    CPile s;
    RunTokens(s, Dialect::illustrator, "2 2 scale 0 0 m 36 0 l 36 36 l");
    EXPECT_EQ(s.CurrentSubpath.m_values[2], 72.0);
    // An unpainted clip path is dropped whole, its finished subpaths too.
    CPile c;
    c.Document = &doc;
    const auto before = doc.m_elements.size();
    RunTokens(c, Dialect::illustrator, "0 0 m 72 0 l 72 72 l 10 10 m 20 10 l 20 20 l W n 0 0 m 5 0 l 5 5 l F");
    ASSERT_EQ(doc.m_elements.size(), before + 1);
    EXPECT_EQ(dynamic_cast<EPath*>(doc.m_elements.back())->m_points.size(), 4u);
}

TEST_F(PaintTest, IllustratorStreamsJoinTheirNumbers)
{
    RunTokens(pile, Dialect::illustrator, "1 2 endstream 3");
    EXPECT_FALSE(pile.ExecIllustrator("stream"));
    EXPECT_TRUE(pile.ExecIllustrator("9"));
    EXPECT_EQ(StackText(pile), "1 | 29 | 39");
    EXPECT_FALSE(pile.InStream);
    RunTokens(pile, Dialect::illustrator, "5 1 0 obj");
    EXPECT_EQ(StackText(pile), "1 | 29 | 39 | 5");
}

TEST_F(PaintTest, LineWidthsFollowATurnedMatrix)
{
    // Turned a quarter round, a 2-point line is still 2 points wide.
    RunTokens(pile, Dialect::flash, "[0 1 -1 0 0 0] CT 0 0 M 36 0 l 2 S");
    ASSERT_EQ(doc.m_elements.size(), 1u);
    EXPECT_EQ(doc.m_elements.front()->GetPenWidth(), 277);
    EXPECT_EQ(Points(0), (std::vector<CPoint>{{0, 0}, {0, 5000}}));
}

}  // namespace pile_paint_test
