// Clone versus copy: which state each transfers, keeps or resets.

#include <gtest/gtest.h>

#include <memory>

#include "color/gradient.h"
#include "path/path.h"

// Everything of this file in a namespace of its own: the test programs are
// compiled several files to a unit, and helpers of the same name in two
// files must not meet.
namespace clone_test {

namespace {

using Kinds = std::vector<int>;
using Points = std::vector<CPoint>;

// Only the angle is set, so it is the mark that tells one gradient from another in the checks: 33
// for the source, 12 and 5 for the targets of a copy.
SGradient* MakeGradient(int angle)
{
    auto* g = new SGradient();
    g->m_angle = angle;
    return g;
}

// A path whose every copied and kept field differs from a new path's.
std::unique_ptr<EPath> MakeSource()
{
    auto p = std::make_unique<EPath>();
    // The kinds take their points in order: one for the move, one for the line, three for the arc
    // (centre, a pair holding its direction, end) and one for the last line, six in all.
    p->SetGeometry({0, 1, 3, 1}, {{0, 0}, {1000, 0}, {1000, 500}, {1, 0}, {1000, 1000}, {0, 0}});
    p->m_closed = 1;
    // Measuring comes after the geometry and the closed flag are in place, since the bounds, the
    // top with its neighbours and the orientation are worked out from them. The checks compare
    // these results with the source's own instead of with literals.
    p->RecalcBounds(1);
    // The two matrices get different translations, so a copy that took one for the other would
    // fail the comparison.
    p->m_auxMatrix.SetTranslation(3, 4);
    p->m_matrix.SetTranslation(5, 6);
    p->m_tracedPoints = {{1, 1}, {2, 2}};
    p->m_curNode = 2;
    p->m_curPoint = 2;
    p->m_mark = 41;
    p->m_selPoints = {1};
    p->m_selNodes = {1};
    p->m_crossSegments = {0, 1};
    p->m_crossPoints = {{9, 9}};
    p->m_wantedOrientation = 1;
    p->m_previewPoints = {{8, 8}};
    p->m_previewTypes = {6};
    p->m_contourCount = 3;
    p->m_version = 6;
    p->SetPenRescale(0);
    p->SetLineCap(512);
    p->SetLineJoin(8192);
    p->SetMiterLimit(4.5f);
    p->m_lineCap = 99;  // out of range: the getter repairs it to 0 on the way
    p->SetLocked(1);
    p->m_engraveDepth = 0.25;
    p->m_engravePasses = 3;
    p->m_effectParams.second[3] = 7.5;
    p->m_effectParams.first[0] = 2.0;  // not transferred
    p->m_pen.lopnStyle = 2;
    p->m_pen.lopnWidth = {40, 0};
    p->m_pen.lopnColor = RGB(1, 2, 3);
    p->m_brush.lbStyle = 2;
    p->m_brush.lbColor = RGB(4, 5, 6);
    p->m_brush.lbHatch = 5;
    p->m_mask = 1;
    p->m_gradientRect = ElemRect(1, 2, 3, 4);
    p->m_ownGradientRect = 1;
    p->m_reserved[0] = 11;
    p->m_reserved[1] = 12;
    p->SetGradient(MakeGradient(33));
    p->m_fillMode = 1;
    p->m_pathMark = -1;
    p->m_pathOperation = 5;
    p->m_classWord = 66;
    p->m_classIndices[0] = 17;     // tag
    p->m_classIndices[1] = -9998;  // group key
    p->m_editing = 1;
    p->m_stepNumber = 8;
    p->m_labelId = 2406;
    p->m_printable = 0;
    p->m_formatLevel = 90;
    p->m_selected = 1;
    // One entry in each list is enough to tell a fresh history (size 0) from a copied one, and to
    // see that the source keeps its own.
    p->m_undoList.push_back(new EPath());
    p->m_redoList.push_back(new EPath());
    return p;
}

// Exact comparison is right here: the values are carried over, not recalculated, so no tolerance
// is needed.
bool SameMatrix(const Matrice& a, const Matrice& b)
{
    return a.m00 == b.m00 && a.m01 == b.m01 && a.m02 == b.m02 && a.m10 == b.m10 && a.m11 == b.m11 &&
           a.m12 == b.m12;
}

// Holds what Clone and CopyFrom have in common. Many expected values are the literals set in
// MakeSource, so src must come from there and the two must be changed together.
void ExpectCopiedState(const EPath& src, EPath& t)
{
    EXPECT_EQ(t.m_kinds, src.m_kinds);
    EXPECT_EQ(t.m_points, src.m_points);
    EXPECT_EQ(t.m_topPrev, src.m_topPrev);
    EXPECT_EQ(t.m_top, src.m_top);
    EXPECT_EQ(t.m_topNext, src.m_topNext);
    EXPECT_TRUE(SameMatrix(t.m_auxMatrix, src.m_auxMatrix));
    EXPECT_EQ(t.m_curNode, 2);
    EXPECT_EQ(t.m_curPoint, 2);
    EXPECT_EQ(t.m_orientation, src.m_orientation);
    EXPECT_EQ(t.m_mark, 41);
    CRect a, b;
    // The qualified call reads the bounds through SElem's own GetBounds, whatever EPath may
    // override. The cast is needed because src is const here; the object behind it was not created
    // const.
    const_cast<EPath&>(src).SElem::GetBounds(&a, 0);
    t.SElem::GetBounds(&b, 0);
    EXPECT_EQ(a, b);
    EXPECT_EQ(t.m_closed, 1);
    EXPECT_EQ(t.m_version, 6);
    EXPECT_EQ(t.m_erased, src.m_erased);
    EXPECT_EQ(t.GetPenRescale(), 0);
    EXPECT_EQ(t.m_lineCap, 0);  // what the getter answered
    EXPECT_EQ(t.m_lineJoin, 8192);
    EXPECT_EQ(t.m_miterLimit, 4.5f);
    EXPECT_EQ(t.IsLocked(), 1);
    EXPECT_EQ(t.m_engraveDepth, 0.25);
    EXPECT_EQ(t.m_engravePasses, 3);
    EXPECT_EQ(t.m_effectParams.second[3], 7.5);
    // The source holds 2.0 here and 7.5 in second[3], so the two halves of the pair are told
    // apart: the second travels, the first stays at zero.
    EXPECT_EQ(t.m_effectParams.first[0], 0.0);
    EXPECT_EQ(t.m_pen.lopnStyle, 2u);
    EXPECT_EQ(t.m_pen.lopnWidth.x, 40);
    EXPECT_EQ(t.m_pen.lopnColor, RGB(1, 2, 3));
    EXPECT_EQ(t.m_brush.lbStyle, 2u);
    EXPECT_EQ(t.m_brush.lbColor, RGB(4, 5, 6));
    EXPECT_EQ(t.m_brush.lbHatch, 5u);
    EXPECT_EQ(t.m_mask, 1);
    EXPECT_EQ(t.m_gradientRect, ElemRect(1, 2, 3, 4));
    EXPECT_EQ(t.m_ownGradientRect, 1);
    EXPECT_EQ(t.m_reserved[0], 11);
    EXPECT_EQ(t.m_reserved[1], 12);
    EXPECT_EQ(t.m_fillMode, 1);
    // The later line reads through this pointer, so a null must stop the helper. ASSERT leaves
    // only this function: the checks below are skipped, but the calling test goes on.
    ASSERT_NE(t.m_gradient, nullptr);
    // A different address with the same angle means the gradient was duplicated, not shared.
    EXPECT_NE(t.m_gradient, src.m_gradient);
    EXPECT_EQ(t.m_gradient->m_angle, 33);
    EXPECT_EQ(t.m_pathMark, -1);
    EXPECT_EQ(t.m_pathOperation, 5);
    EXPECT_EQ(t.m_classWord, 66);
    EXPECT_EQ(t.m_classIndices[0], 17);
    // Reset rather than kept or transferred: the source has step 8 and the target of the copy test
    // has 4, yet both must end at 0.
    EXPECT_EQ(t.m_stepNumber, 0);
    EXPECT_EQ(t.m_labelId, 0);
}

TEST(PathClone, CloneCopiesGeometryAndStyleAndStartsAFreshHistory)
{
    auto src = MakeSource();
    std::unique_ptr<EPath> c(static_cast<EPath*>(src->Clone()));
    ASSERT_NE(c, nullptr);
    ExpectCopiedState(*src, *c);
    // Copied only by a clone.
    EXPECT_TRUE(SameMatrix(c->m_matrix, src->m_matrix));
    EXPECT_EQ(c->m_tracedPoints, src->m_tracedPoints);
    EXPECT_EQ(c->m_classIndices[1], -9998);
    // New.
    EXPECT_TRUE(c->m_selPoints.empty());
    EXPECT_TRUE(c->m_selNodes.empty());
    EXPECT_TRUE(c->m_crossSegments.empty());
    EXPECT_TRUE(c->m_crossPoints.empty());
    EXPECT_EQ(c->m_wantedOrientation, 0);
    EXPECT_TRUE(c->m_previewPoints.empty());
    EXPECT_TRUE(c->m_previewTypes.empty());
    EXPECT_EQ(c->m_contourCount, 0);
    EXPECT_EQ(c->m_editing, 0);
    EXPECT_EQ(c->m_selected, 0);
    EXPECT_TRUE(c->m_undoList.empty());
    EXPECT_TRUE(c->m_redoList.empty());
    // The source has 0 and 90 in these two fields, so 1 and 105 cannot have come from it.
    EXPECT_EQ(c->m_printable, 1);
    EXPECT_EQ(c->m_formatLevel, 105);
    // The source is unchanged.
    EXPECT_EQ(src->m_selected, 1);
    // A clone that moved the history over instead of starting its own would leave these lists
    // empty.
    EXPECT_EQ(src->m_undoList.size(), 1u);
    EXPECT_EQ(src->m_redoList.size(), 1u);
    EXPECT_EQ(src->m_stepNumber, 8);
    EXPECT_EQ(src->m_editing, 1);
}

TEST(PathClone, CloneGradientIsADeepCopy)
{
    auto src = MakeSource();
    std::unique_ptr<EPath> c(static_cast<EPath*>(src->Clone()));
    // Writes through the clone and reads the source: with a shared gradient the source would now
    // show 90.
    c->m_gradient->m_angle = 90;
    EXPECT_EQ(src->m_gradient->m_angle, 33);
    EPath plain;
    plain.SetGeometry({0, 1}, {{0, 0}, {100, 100}});
    std::unique_ptr<EPath> pc(static_cast<EPath*>(plain.Clone()));
    EXPECT_EQ(pc->m_gradient, nullptr);
}

TEST(PathClone, CloneOfAnEmptyPathKeepsItsBounds)
{
    struct Case {
        CRect bounds;
    } cases[] = {{ElemRect(0, 0, 0, 0)}, {ElemRect(10, 20, 30, 40)}};
    for (const auto& c : cases) {
        EPath p;
        p.SetBounds(c.bounds);
        // The bounds must be carried over as they are. Measuring an empty path gives 0, 0, 3, 3,
        // which matches neither case, so a clone that measured again would fail both.
        std::unique_ptr<EPath> k(static_cast<EPath*>(p.Clone()));
        EXPECT_TRUE(k->m_kinds.empty());
        EXPECT_TRUE(k->m_points.empty());
        CRect b;
        k->SElem::GetBounds(&b, 0);
        EXPECT_EQ(b, c.bounds);
    }
}

TEST(PathCopy, CopyFromTransfersButKeepsTheTargetsIdentity)
{
    auto src = MakeSource();
    EPath t;
    t.SetGeometry({0, 1, 1}, {{5, 5}, {6, 6}, {7, 7}});
    t.m_matrix.SetTranslation(70, 80);
    t.m_tracedPoints = {{3, 3}, {4, 4}, {5, 5}};
    t.m_selPoints = {2};
    t.m_selNodes = {2};
    t.m_crossSegments = {4, 5};
    t.m_wantedOrientation = 1;
    t.m_contourCount = 9;
    // The source holds -9998 in this slot. The copy must leave 55, while slot 0 takes the source's
    // 17.
    t.m_classIndices[1] = 55;
    t.m_editing = 1;
    t.m_selected = 1;
    t.m_printable = 0;
    t.m_formatLevel = 72;
    // Two entries against the source's one: a final size of 2 rules out both a transferred list
    // and a cleared one.
    t.m_undoList.push_back(new EPath());
    t.m_undoList.push_back(new EPath());
    // The target already has a gradient, so the copy has to replace it; the helper then expects
    // angle 33, not 12.
    t.SetGradient(MakeGradient(12));
    t.m_fillMode = 1;
    t.m_stepNumber = 4;

    t.CopyFrom(src.get());
    ExpectCopiedState(*src, t);
    // Kept.
    Matrice kept;
    kept.SetTranslation(70, 80);
    EXPECT_TRUE(SameMatrix(t.m_matrix, kept));
    EXPECT_EQ(t.m_tracedPoints, Points({{3, 3}, {4, 4}, {5, 5}}));
    EXPECT_EQ(t.m_selPoints, std::vector<int>({2}));
    EXPECT_EQ(t.m_crossSegments, std::vector<int>({4, 5}));
    EXPECT_EQ(t.m_wantedOrientation, 1);
    EXPECT_EQ(t.m_contourCount, 9);
    EXPECT_EQ(t.m_classIndices[1], 55);
    EXPECT_EQ(t.m_editing, 1);
    EXPECT_EQ(t.m_selected, 1);
    EXPECT_EQ(t.m_printable, 0);
    EXPECT_EQ(t.m_formatLevel, 72);
    EXPECT_EQ(t.m_undoList.size(), 2u);

    // A clone of the target carries the two members the copy kept.
    std::unique_ptr<EPath> c(static_cast<EPath*>(t.Clone()));
    EXPECT_TRUE(SameMatrix(c->m_matrix, kept));
    EXPECT_EQ(c->m_tracedPoints, Points({{3, 3}, {4, 4}, {5, 5}}));
}

TEST(PathCopy, CopyFromAPathWithoutGradientDropsTheTargets)
{
    EPath src;
    src.SetGeometry({0, 1}, {{0, 0}, {100, 100}});
    EPath t;
    t.SetGradient(MakeGradient(5));
    // Gradient and fill mode are both set beforehand, so the checks see them cleared by the copy,
    // not merely left at their starting values.
    t.m_fillMode = 1;
    t.CopyFrom(&src);
    EXPECT_EQ(t.m_gradient, nullptr);
    EXPECT_EQ(t.m_fillMode, 0);
    EXPECT_EQ(t.m_kinds, Kinds({0, 1}));
}

TEST(PathCopy, CopyFromAnotherKindOfElementChangesNothing)
{
    EShape shape(0, 0, 500, 500);
    // Both kinds of element have a pen, so a copy that transferred just the common style would
    // leave 77 here instead of 5.
    shape.m_pen.lopnWidth = {77, 0};
    EPath t;
    t.SetGeometry({0, 1}, {{1, 2}, {3, 4}});
    t.m_pen.lopnWidth = {5, 0};
    t.CopyFrom(&shape);
    // A null source is accepted and must leave the target as it was.
    t.CopyFrom(nullptr);
    EXPECT_EQ(t.m_kinds, Kinds({0, 1}));
    EXPECT_EQ(t.m_points, Points({{1, 2}, {3, 4}}));
    EXPECT_EQ(t.m_pen.lopnWidth.x, 5);
}

TEST(PathCopy, CopyFromItselfChangesNothing)
{
    auto src = MakeSource();
    const Points before = src->m_points;
    // Source and target are one object: a copy that dropped the target's gradient or points before
    // reading the source's would lose them.
    src->CopyFrom(src.get());
    EXPECT_EQ(src->m_points, before);
    EXPECT_NE(src->m_gradient, nullptr);
}

}  // namespace

}  // namespace clone_test
