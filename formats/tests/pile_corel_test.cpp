// The Corel procedure set: its "$" state, the painting procedures, clip
// groups, arcs and fountain fills.

#include <gtest/gtest.h>

#include <cmath>

#include "formats/postscript/pile.h"
#include "formats/postscript/ps_group.h"
#include "formats/tests/ps_support.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace pile_corel_test {

namespace {

struct CorelTest : ::testing::Test {
    SDoc doc;
    CPile pile;
    ScopedGroupMaker groups;
    void SetUp() override { pile.Document = &doc; }
    PsTestGroup* Group(int i)
    {
        auto it = doc.m_elements.begin();
        std::advance(it, i);
        return dynamic_cast<PsTestGroup*>(*it);
    }
    std::vector<COLORREF> BrushColours(PsTestGroup* g, std::size_t from)
    {
        std::vector<COLORREF> out;
        for (std::size_t i = from; i < g->m_children.size(); ++i)
            out.push_back(g->m_children[i]->GetBrushColor());
        return out;
    }
};

const char* kSquare = "0 0 72 72 @E 0 0 m 72 0 l 72 72 l 0 72 l @c ";

}  // namespace

TEST_F(CorelTest, ColourAndScreenState)
{
    RunTokens(pile, Dialect::corel, "0 0 0 1 k");
    EXPECT_EQ(pile.GetVar("$c"), "0");
    EXPECT_EQ(pile.GetVar("$m"), "0");
    EXPECT_EQ(pile.GetVar("$y"), "0");
    EXPECT_EQ(pile.GetVar("$k"), "1");
    EXPECT_EQ(pile.GetVar("$t"), "0");
    EXPECT_EQ(pile.GetVar("$n"), "_");
    EXPECT_EQ(pile.GetVar("$fil"), "0");
    RunTokens(pile, Dialect::corel, "0 1 1 0 (PANTONE 485) 0.5 x");
    EXPECT_EQ(pile.GetVar("$t"), "0.5");
    EXPECT_EQ(pile.GetVar("$n"), "(PANTONE 485)");
    pile.SetVar("$fil", "2");
    RunTokens(pile, Dialect::corel, "0 0 0 1 K");
    EXPECT_EQ(pile.GetVar("$fil"), "2");
    EXPECT_EQ(pile.GetVar("$K"), "1");
    RunTokens(pile, Dialect::corel, "60 45 0 1 @g");
    EXPECT_EQ(pile.GetVar("$sdf"), "true");
    EXPECT_EQ(pile.GetVar("$scf"), "60");
    EXPECT_EQ(pile.GetVar("$sca"), "45");
    EXPECT_EQ(pile.GetVar("$scp"), "0");
    RunTokens(pile, Dialect::corel, "7 0 @g");
    EXPECT_EQ(pile.GetVar("$sdf"), "false");
    EXPECT_EQ(StackText(pile), "7");
    pile.Pop();
    RunTokens(pile, Dialect::corel, "1 2 3 k");  // too few: kept, nothing stored
    EXPECT_EQ(StackText(pile), "1 | 2 | 3");
    EXPECT_EQ(pile.GetVar("$n"), "(PANTONE 485)");
}

TEST_F(CorelTest, MatricesOfTheObjectAndThePen)
{
    pile.Ctm = CPile::MakeScaling(2, 2);
    RunTokens(pile, Dialect::corel, "[1 0 0 1 10 0] @tm");
    PsMatrix saved;
    pile.ReadMatrix(pile.GetVar("$ctm"), saved);
    EXPECT_EQ(saved, CPile::MakeScaling(2, 2));
    EXPECT_EQ(pile.Ctm, (PsMatrix{2, 0, 0, 2, 20, 0}));

    RunTokens(pile, Dialect::corel, "0 3 2 0 @w");  // flag 0, sx 3, sy 2, angle 0
    PsMatrix pen;
    pile.ReadMatrix(pile.GetVar("$ptm"), pen);
    EXPECT_EQ(pen, CPile::MakeScaling(3, 2));
    EXPECT_EQ(pile.LineWidth, 1.0);
    EXPECT_EQ(pile.Depth(), 0);

    RunTokens(pile, Dialect::corel, "[1 0 0 1 0 0] 1 1 1 1 0 0 0 0 0 0 @x");  // kind 1, angle 1
    EXPECT_EQ(pile.GetVar("$fan"), "0");
    EXPECT_EQ(pile.GetVar("$fil"), "2");
    EXPECT_EQ(pile.Depth(), 0);
}

TEST_F(CorelTest, ArraysAreEvaluatedOnlyWhenTheyHoldProcedures)
{
    RunTokens(pile, Dialect::corel, "[1 2 3 4]");
    EXPECT_EQ(StackText(pile), "[1 2 3 4]");
    pile.Pop();
    RunTokens(pile, Dialect::corel, "[1 2 /x 3]");
    EXPECT_EQ(StackText(pile), "[ 1 2 x 3]");
}

TEST_F(CorelTest, FillStrokeAndFillKinds)
{
    pile.SetVar("$fm", "1");
    RunTokens(pile, Dialect::corel, std::string(kSquare) + "0 0 0 1 k F");
    ASSERT_EQ(doc.m_elements.size(), 1u);
    EXPECT_EQ(pile.FillColor, RGB(0, 0, 0));
    EXPECT_EQ(doc.m_elements.front()->GetBrushColor(), RGB(0, 0, 0));

    CPile one;
    SDoc d1;
    one.Document = &d1;
    one.SetVar("$fil", "1");
    EXPECT_TRUE(one.CorelFill());
    one.SetVar("$fil", "3");
    EXPECT_FALSE(one.CorelFill());
    EXPECT_TRUE(d1.m_elements.empty());

    // "B": the grestore puts the path back and the stroke outlines it.
    CPile b;
    SDoc d2;
    b.Document = &d2;
    RunTokens(b, Dialect::corel, std::string(kSquare) + "0 1 0 0 k 0 0 0 1 K B");
    ASSERT_EQ(d2.m_elements.size(), 2u);
    EXPECT_EQ(d2.m_elements.front()->GetBrushStyle(), 0);
    EXPECT_EQ(d2.m_elements.back()->GetBrushStyle(), 1);
    EXPECT_EQ(d2.m_elements.back()->GetPenColor(), RGB(0, 0, 0));

    // The outline is stroked with the pen matrix over the page matrix.
    CPile s;
    SDoc d3;
    s.Document = &d3;
    s.SetVar("$ctm", "[1 0 0 1 0 0]");
    s.Ctm = CPile::MakeScaling(5, 5);  // the object's matrix: not used for the pen
    s.SetVar("$ptm", "[2 0 0 2 0 0]");
    RunTokens(s, Dialect::corel, "0 0 m 10 0 l 0 0 0 1 K S");
    ASSERT_EQ(d3.m_elements.size(), 1u);
    EXPECT_EQ(d3.m_elements.front()->GetPenWidth(), 277);  // 1 point x 2
    EXPECT_EQ(s.Ctm, CPile::MakeScaling(5, 5));
}

TEST_F(CorelTest, ScreensLeaveNothingBehind)
{
    pile.SetVar("$fm", "1");
    RunTokens(pile, Dialect::corel, "60 45 0 1 @g 0 0 0 1 k " + std::string(kSquare) + "F");
    EXPECT_EQ(pile.Depth(), 0);
    EXPECT_EQ(pile.Ctm, PsMatrix{});
    EXPECT_EQ(doc.m_elements.size(), 1u);
}

TEST_F(CorelTest, ArcsGoThroughTheMatrixBothWays)
{
    pile.Ctm = CPile::MakeScaling(2, 2);
    RunTokens(pile, Dialect::corel, "0 0 m 5 5 10 0 90 arc");
    const auto& v = pile.CurrentSubpath.m_values;
    ASSERT_EQ(v.size(), 7u);
    EXPECT_NEAR(v[5], 10.0, 1e-9);  // centre (10, 10), radius 20
    EXPECT_NEAR(v[6], 30.0, 1e-9);
    EXPECT_EQ(v[4], 0.0);
    pile.OpNewPath();
    RunTokens(pile, Dialect::corel, "0 0 m 5 5 10 0 90 arcn");
    EXPECT_NEAR(pile.CurrentSubpath.m_values[5], 10.0, 1e-9);
    EXPECT_NEAR(pile.CurrentSubpath.m_values[6], 30.0, 1e-9);
    EXPECT_EQ(pile.CurrentSubpath.m_values[4], 1.0);
    pile.OpNewPath();
    pile.Ctm = PsMatrix{};
    RunTokens(pile, Dialect::corel, "0 0 m 0 0 10 90 360 arc");
    EXPECT_NEAR(pile.CurrentSubpath.m_values[5], 10.0, 1e-9);
    EXPECT_NEAR(pile.CurrentSubpath.m_values[6], 0.0, 1e-9);
    // With no current point the arc starts at its own start.
    pile.OpNewPath();
    RunTokens(pile, Dialect::corel, "0 0 10 90 180 arc");
    EXPECT_EQ(pile.CurrentSubpath.m_kinds.front(), kPsMove);
    EXPECT_NEAR(pile.CurrentSubpath.m_values[1], 10.0, 1e-9);
}

TEST_F(CorelTest, ClipGroupHandsTheOldGroupOverFirst)
{
    RunTokens(pile, Dialect::corel, "0 0 m 72 0 l 72 72 l wclip n 0 0 m 72 0 l 72 72 l 0 0 0 1 k F");
    EXPECT_TRUE(doc.m_elements.empty());
    RunTokens(pile, Dialect::corel, "0 0 m 36 0 l 36 36 l wclip");
    ASSERT_EQ(doc.m_elements.size(), 1u);  // the first group, before the second is made
    EXPECT_EQ(Group(0)->m_children.size(), 2u);
    EXPECT_EQ(pile.CurrentGroup->Count(), 1);
    EXPECT_EQ(doc.m_undoStep, 0);
}

TEST_F(CorelTest, LinearFountainBandsRiseEvenly)
{
    RunTokens(pile, Dialect::corel,
              std::string(kSquare) + "[0 0 0 0 0 0 0 0 1 128] 2 128 0 0 0 0 0 0 50 @k F");
    ASSERT_EQ(doc.m_elements.size(), 1u);
    PsTestGroup* g = Group(0);
    ASSERT_NE(g, nullptr);
    // The clip outline, a start pad, 128 bands, an end pad.
    ASSERT_EQ(g->m_children.size(), 131u);
    EXPECT_EQ(static_cast<EPath*>(g->m_children[0])->m_content, 1);
    const std::vector<COLORREF> c = BrushColours(g, 2);
    EXPECT_EQ(c.front(), RGB(255, 255, 255));
    EXPECT_EQ(c[127], RGB(0, 0, 0));
    for (std::size_t i = 1; i < 128; ++i)
        EXPECT_LE(GetRValue(c[i]), GetRValue(c[i - 1])) << i;
    // Black rises by 1/127 per band: band 63 is half way.
    EXPECT_NEAR(GetRValue(c[63]), (100.0 - 100.0 * 63 / 127) * 2.55, 1.0);
    EXPECT_EQ(pile.GetVar("$fst"), "128");
    EXPECT_EQ(pile.Depth(), 0);
}

TEST_F(CorelTest, FountainMidpointSplitsTheChange)
{
    RunTokens(pile, Dialect::corel,
              std::string(kSquare) + "[0 0 0 0 0 0 0 0 1 128] 2 128 0 0 0 0 0 0 25 @k F");
    EXPECT_EQ(pile.GetVar("$fco"), "32");
    EXPECT_NEAR(std::stod(pile.GetVar("$dk")), 0.5 / 32, 1e-6);
    EXPECT_NEAR(std::stod(pile.GetVar("$dk2")), 0.5 / 96, 1e-6);
    const std::vector<COLORREF> c = BrushColours(Group(0), 2);
    // 31 advances of half the change over 32, then 96 of half over 96.
    EXPECT_NEAR(GetRValue(c[31]), (100.0 - 100.0 * 31 / 64) * 2.55, 1.0);
    EXPECT_NEAR(GetRValue(c[127]), (100.0 - 100.0 * (31.0 / 64 + 96.0 / 192)) * 2.55, 1.0);
}

TEST_F(CorelTest, RadialFountainDrawsDiscsLargestFirst)
{
    RunTokens(pile, Dialect::corel,
              "0 0 100 100 @E 0 0 m 100 0 l 100 100 l 0 100 l @c [0 0 0 0 0 0 0 0 1 128] 2 128 0 0 1 0 0 0 50 @k F");
    PsTestGroup* g = Group(0);
    ASSERT_NE(g, nullptr);
    // The clip, the background disc and 129 discs, the last of radius 0,
    // which is too small to keep.
    ASSERT_EQ(g->m_children.size(), 1u + 1u + 128u);
    CRect big, next;
    g->m_children[1]->GetBounds(&big, FALSE);
    g->m_children[2]->GetBounds(&next, FALSE);
    const double radius = std::sqrt(5000.0) * 10000 / 72;
    EXPECT_NEAR(ElemRight(big) - ElemLeft(big), 2 * radius, 200);
    EXPECT_NEAR((ElemLeft(big) + ElemRight(big)) / 2.0, 50 * 10000 / 72.0, 50);
    EXPECT_GE(ElemRight(big) - ElemLeft(big), ElemRight(next) - ElemLeft(next));
}

TEST_F(CorelTest, ConicalFountainDrawsAngularBands)
{
    RunTokens(pile, Dialect::corel,
              std::string(kSquare) + "[0 0 0 0 0 0 0 0 1 8] 2 8 0 0 2 0 0 0 50 @k F");
    PsTestGroup* g = Group(0);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(g->m_children.size(), 1u + 1u + 8u);  // clip, background disc, eight wedges
    const std::vector<COLORREF> c = BrushColours(g, 2);
    EXPECT_EQ(c.front(), RGB(255, 255, 255));
    EXPECT_EQ(c.back(), RGB(0, 0, 0));
    // Each wedge turns by 45 degrees: the third one lies above the centre.
    CRect w;
    g->m_children[4]->GetBounds(&w, FALSE);
    EXPECT_GT(ElemBottom(w), 36 * 10000 / 72 - 20);
}

TEST_F(CorelTest, RainbowFountainsTurnTheHue)
{
    // Red to green: upward on route 2 passes yellow, downward on route 1 blue.
    for (const int route : {2, 1}) {
        SDoc d;
        CPile p;
        p.Document = &d;
        RunTokens(p, Dialect::corel,
                  std::string(kSquare) + "[0 1 1 0 0 1 0 1 0 4] 2 4 " + std::to_string(route) +
                      " 0 0 0 0 0 50 @k F");
        auto* g = dynamic_cast<PsTestGroup*>(d.m_elements.front());
        ASSERT_NE(g, nullptr);
        const std::vector<COLORREF> c = BrushColours(g, 2);
        ASSERT_GE(c.size(), 5u);
        EXPECT_EQ(c[0], RGB(255, 0, 0)) << route;
        EXPECT_EQ(c[3], RGB(0, 255, 0)) << route;
        // Bands 1 and 2 lie a third and two thirds of the way round.
        const COLORREF mid1 = c[1], mid2 = c[2];
        if (route == 2) {
            EXPECT_GT(GetGValue(mid1), 0);
            EXPECT_EQ(GetBValue(mid1), 0);
            EXPECT_EQ(GetBValue(mid2), 0);
        } else {
            EXPECT_GT(GetBValue(mid1), 0);
            EXPECT_GT(GetBValue(mid2), 0);
        }
    }
}

TEST_F(CorelTest, NamedStopsScaleTheStartColourByTheTint)
{
    // Seven values per stop: cyan magenta yellow black name tint steps.
    RunTokens(pile, Dialect::corel,
              std::string(kSquare) +
                  "1 [1 0 0 0 (Spot) 0 0 1 0 0 0 (Spot) 1 4] 2 4 0 0 0 0 0 0 50 @x F");
    const std::vector<COLORREF> c = BrushColours(Group(0), 2);
    ASSERT_GE(c.size(), 4u);
    EXPECT_EQ(c[0], RGB(255, 255, 255));  // tint 0
    EXPECT_EQ(c[3], RGB(0, 255, 255));    // tint 1 of the start colour
    EXPECT_EQ(GetGValue(c[1]), 255);      // cyan only, at a partial tint
    EXPECT_LT(GetRValue(c[1]), 255);
}

TEST_F(CorelTest, ThreeStopsGiveTwoGroups)
{
    RunTokens(pile, Dialect::corel,
              std::string(kSquare) + "[0 0 0 0 0 0 0 0 1 10 1 0 0 0 20] 3 30 0 0 0 0 0 0 50 @k F");
    ASSERT_EQ(doc.m_elements.size(), 2u);
    EXPECT_EQ(Group(0)->m_children.size(), 1u + 1u + 10u + 1u);
    EXPECT_EQ(Group(1)->m_children.size(), 1u + 20u + 1u);  // no start pad after the first segment
    EXPECT_EQ(pile.GetVar("$fss"), "30");
}

TEST_F(CorelTest, FountainStepsAreBounded)
{
    EXPECT_THROW(RunTokens(pile, Dialect::corel,
                           std::string(kSquare) + "[0 0 0 0 0 0 0 0 1 1e9] 2 1e9 0 0 0 0 0 0 50 @k F"),
                 PsLimitReached);
}

TEST_F(CorelTest, SmallerProceduresOfTheSet)
{
    // "e" takes the fill colour of the "$" entries and keeps the matrix.
    pile.Ctm = CPile::MakeScaling(2, 2);
    RunTokens(pile, Dialect::corel, "0 0 0 1 k /keep e");
    EXPECT_EQ(pile.FillColor, RGB(0, 0, 0));
    EXPECT_EQ(pile.Ctm, CPile::MakeScaling(2, 2));
    EXPECT_EQ(StackText(pile), "keep");
    pile.Pop();
    // "T" goes back to the page matrix.
    pile.SetVar("$ctm", "[1 0 0 1 5 6]");
    RunTokens(pile, Dialect::corel, "0 0 m 1 1 l T");
    EXPECT_EQ(pile.Ctm, (PsMatrix{1, 0, 0, 1, 5, 6}));
    EXPECT_EQ(pile.CurrentSubpath.NodeCount(), 0);
    EXPECT_EQ(pile.GetVar("$ttm"), "[1.0 0.0 0.0 1.0 0.0 0.0]");
    // "@trp" applies the tint to the four components and drops the name.
    RunTokens(pile, Dialect::corel, "0 1 1 0 (Trap) 0.5 @trp");
    EXPECT_EQ(StackText(pile), "0.000000 | 0.500000 | 0.500000 | 0.000000");
    CPile g;
    RunTokens(g, Dialect::corel, "[1 2 3 4 5] 1 3");
    EXPECT_TRUE(g.GetInterval());
    EXPECT_EQ(StackText(g), "[2 3 4 ]");
    RunTokens(g, Dialect::corel, "[1 2] 1 9");
    g.GetInterval();
    EXPECT_EQ(g.Top(), "[2 ]");  // elements past the end are missing
}

TEST_F(CorelTest, VariantOverprintAndFillRuleEntries)
{
    pile.SetVar("_lp", "/fill");
    RunTokens(pile, Dialect::variant, "1 R 0 XR 0.5 g");
    EXPECT_EQ(pile.GetVar("_os"), "true");
    EXPECT_EQ(pile.GetVar("eof"), "false");
    EXPECT_EQ(pile.GetVar("_gf"), "0.5");
    EXPECT_EQ(StackText(pile), "_fc");
}

}  // namespace pile_corel_test
